/*
 * Finds the picture that a keyboard step leads to, keeping nothing between calls. Previous, Next,
 * First and Last search the list in its order, while the row steps go by position through InRow
 * and PageRow. A step that finds nothing further returns its start, but Previous and Next from a
 * control that is not in the list lead to the first picture.
 */
#include "platform/gallery/PictureSteps.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/gallery/TControl.h"

namespace {

// The picture of the row whose top edge is nearest from's among the rows that accept, nearest
// from's left edge in it; nullptr when no row does.
template <typename Accept>
TControl *InRow(const std::vector<TControl *> &controls, const TControl *from, Accept accept)
{
    // The first pass picks the row, the second the picture in it. From top 220 with rows at 0 and
    // 110 accepted, 110 wins as the nearer.
    bool found = false;
    int rowTop = 0;
    for (const TControl *c : controls) {
        if (IsPicture(c) && accept(c->Top())
            && (!found || std::abs(c->Top() - from->Top()) < std::abs(rowTop - from->Top()))) {
            rowTop = c->Top();
            found = true;
        }
    }
    TControl *best = nullptr;
    int distance = std::numeric_limits<int>::max();
    for (TControl *c : controls) {
        // A row is an exact top edge: a picture one pixel lower forms a row of its own. On equal
        // distances the earlier control stays.
        if (found && IsPicture(c) && c->Top() == rowTop
            && std::abs(c->Left() - from->Left()) < distance) {
            best = c;
            distance = std::abs(c->Left() - from->Left());
        }
    }
    return best;
}

// The row farthest from from's within a page, above (direction -1) or below (+1).
TControl *PageRow(const std::vector<TControl *> &controls, const TControl *from, int direction,
                  int page)
{
    // From top 1000 with a page of 500, the limit downward is 1500: rows at 1200 and 1400 qualify,
    // 1600 does not, and 1400 wins as nearest the limit.
    const int limit = from->Top() + direction * page;
    const auto within = [from, direction, limit](int top) {
        return direction < 0 ? top < from->Top() && top >= limit
                             : top > from->Top() && top <= limit;
    };
    // The farthest row within the page is the one nearest its far edge.
    bool found = false;
    int rowTop = 0;
    for (const TControl *c : controls) {
        if (IsPicture(c) && within(c->Top())
            && (!found || std::abs(c->Top() - limit) < std::abs(rowTop - limit))) {
            rowTop = c->Top();
            found = true;
        }
    }
    // With the row settled, InRow picks the column just as it does for Up and Down.
    return found ? InRow(controls, from, [rowTop](int top) { return top == rowTop; }) : nullptr;
}

} // namespace

bool IsPicture(const TControl *control)
{
    return bool(control->OnClick);
}

TControl *StepFrom(const std::vector<TControl *> &controls, TControl *from, PictureStep step,
                   int page)
{
    const auto first = std::find_if(controls.begin(), controls.end(), IsPicture);
    if (first == controls.end())
        return nullptr;
    if (!from || step == PictureStep::First)
        return *first;
    TControl *to = nullptr;
    switch (step) {
    case PictureStep::First:
        break;
    case PictureStep::Last:
        // The search for first has shown that a picture exists, so this one cannot reach the end
        // and may be dereferenced.
        to = *std::find_if(controls.rbegin(), controls.rend(), IsPicture);
        break;
    case PictureStep::Previous:
    case PictureStep::Next: {
        const auto at = std::find(controls.begin(), controls.end(), from);
        if (at == controls.end())
            return *first;
        if (step == PictureStep::Next) {
            // Begins one past from, which would otherwise find itself.
            const auto next = std::find_if(std::next(at), controls.end(), IsPicture);
            to = next == controls.end() ? nullptr : *next;
        } else {
            // A reverse iterator made from at refers to the element before it, so from is already
            // left out.
            const auto back =
                std::find_if(std::make_reverse_iterator(at), controls.rend(), IsPicture);
            to = back == controls.rend() ? nullptr : *back;
        }
        break;
    }
    case PictureStep::Up:
        to = InRow(controls, from, [from](int top) { return top < from->Top(); });
        break;
    case PictureStep::Down:
        to = InRow(controls, from, [from](int top) { return top > from->Top(); });
        break;
    case PictureStep::PageUp:
    case PictureStep::PageDown: {
        const int direction = step == PictureStep::PageUp ? -1 : 1;
        to = PageRow(controls, from, direction, page);
        // When the next row is farther off than a page, say 600 pixels with a page of 500, paging
        // moves one row instead of sticking. Up and Down do not come back here, so the recursion
        // is one level deep.
        if (!to)
            to =
                StepFrom(controls, from, direction < 0 ? PictureStep::Up : PictureStep::Down, page);
        break;
    }
    }
    return to ? to : from;
}
