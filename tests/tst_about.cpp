// The about component, its form and the contact form: the texts built from the stored values,
// the place over the main window, the results of Execute, and the three ways to the contacts.

#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QtTest>

#include "ModalCatcher.h"
#include "about/Contacts.h"
#include "about/WzAbout.h"
#include "about/WzAboutD.h"
#include "app/Main.h"
#include "common/Shared.h"
#include "platform/forms/FormScale.h"
#include "platform/gallery/TImage.h"

namespace {

// What an about form showed while it was open.
struct Shown {
    // Copies, not pointers into the form, so that a test can compare them after the form has
    // closed.
    QString title, product, version, copyright, company, comments;
    QRect frame;
    QImage picture;
};

// Must run while the form is on the screen: frameGeometry() takes in the window's border only
// then. The picture is grabbed from the label, so it has the label's size and shows whatever
// background lies behind the icon.
Shown Record(TAboutBox *form)
{
    Shown s;
    s.title = form->windowTitle();
    s.product = form->ProductName->text();
    s.version = form->Version->text();
    s.copyright = form->Copyright->text();
    s.company = form->CompanyName->text();
    s.comments = form->Comments->text();
    s.frame = form->frameGeometry();
    s.picture = form->ProgramIcon->grab().toImage();
    return s;
}

// Runs Execute, records the form and closes it with OK.
Shown ShowAndRecord(TAboutBoxDlg &component)
{
    // The action is set up before Execute, which does not return while the form is open; the timer
    // behind WhenModal fires inside that wait. The reference to shown stays valid because the
    // action has run by the time Execute returns. If the form never shows, the test is marked as
    // failed and the values come back empty.
    Shown shown;
    WhenModal<TAboutBox>([&shown](TAboutBox *form) {
        shown = Record(form);
        form->OkButton->click();
    });
    component.Execute();
    return shown;
}

// The application's icon at 32 x 32 in a fixed format. QImage counts pictures of different formats
// as unequal, so whoever compares with this must bring the other side to ARGB32, or this one to
// the other's format.
QImage IconImage()
{
    return QApplication::windowIcon()
        .pixmap(QSize(32, 32))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Qt Test runs initTestCase first and then the slots in the order declared; a slot ending in _data
// supplies the rows for the slot of the same name. The tests share the application name and icon,
// and the globals MainForm, AboutBox and ContactForm, so a test that changes one of them has to
// put it back.
class tst_About : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storedValues();
    void captions_data();
    void captions();
    void shortStrings_data();
    void shortStrings();
    void productNameFromTitle_data();
    void productNameFromTitle();
    void position_data();
    void position();
    void placedOverMainWindow();
    void form();
    void accelerators_data();
    void accelerators();
    void iconAtItsOwnSize();
    void executeResult_data();
    void executeResult();
    void versionSameOnSecondCall();
    void contactForm_data();
    void contactForm();
    void contactFormCloses_data();
    void contactFormCloses();
    void contactTextIsStoredText();
};

void tst_About::initTestCase()
{
    // The name turns up as the product name and in the window title, and the icon as the picture,
    // so both have to be set before a test makes a component.
    QCoreApplication::setApplicationName(QStringLiteral("Vistaro"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/MAINICON.xpm")));
    QVERIFY(!QApplication::windowIcon().isNull());
}

void tst_About::storedValues()
{
    TMainForm main;
    TAboutBoxWZ *about = main.AboutBoxWZ1;
    QVERIFY(about);
    // The main window is the component's parent and so deletes it; the test must not.
    QCOMPARE(about->parent(), &main);
    QCOMPARE(about->ProductName.Str(), QStringLiteral("Vistaro"));
    QCOMPARE(about->CompanyName.Str(), QString::fromUtf8(MakerName));
    QCOMPARE(about->VerNumber.Str(), QStringLiteral("1.00a"));
    QCOMPARE(about->Years.Str(), QStringLiteral("1995"));
    QVERIFY(about->Comments.isEmpty());
    // The expected icon is converted to the format of the stored picture, since equal pixels in
    // different formats would not compare equal.
    QCOMPARE(about->Image->Picture(),
             IconImage().convertToFormat(about->Image->Picture().format()));

    // The About command shows it; its result is of no further use.
    bool shown = false;
    // The title has two blanks between "About" and the name. The form is closed by its window
    // here, not by Ok, because the command does nothing with the result.
    WhenModal<TAboutBox>([&shown](TAboutBox *form) {
        shown = form->windowTitle() == QLatin1String("About  Vistaro");
        form->close();
    });
    // trigger() runs the command at once and comes back only when the form has closed, so shown is
    // already set on the next line.
    main.About1->trigger();
    QVERIFY(shown);
    QCOMPARE(AboutBox, nullptr);
}

// The company has two columns, the value given and the line expected, because they differ when the
// value is empty: the form then keeps the text of its design.
void tst_About::captions_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("years");
    QTest::addColumn<QString>("comments");
    QTest::addColumn<QString>("companyLine");

    QTest::newRow("the values stored with the main window")
        << QString::fromUtf8(MakerName) << "1.00a"
        << "1995"
        << "" << QString::fromUtf8(MakerName);
    QTest::newRow("an empty company keeps the design text") << ""
                                                            << "1.00a"
                                                            << "1995"
                                                            << ""
                                                            << "Company Name";
    // The "&" in the company must come back from the label's text unchanged, neither doubled nor
    // removed.
    QTest::newRow("empty version and years still add their blanks") << "R&D Ltd"
                                                                    << ""
                                                                    << ""
                                                                    << "Free to copy."
                                                                    << "R&D Ltd";
}

void tst_About::captions()
{
    QFETCH(QString, company);
    QFETCH(QString, version);
    QFETCH(QString, years);
    QFETCH(QString, comments);
    QFETCH(QString, companyLine);

    // The component has no parent and no main window around it. The product name is not set here:
    // it comes from the application name that initTestCase gave.
    TAboutBoxWZ about(nullptr);
    about.CompanyName = company;
    about.VerNumber = version;
    about.Years = years;
    about.Comments = comments;
    const Shown shown = ShowAndRecord(about);
    QCOMPARE(shown.title, QStringLiteral("About  Vistaro"));
    QCOMPARE(shown.product, QStringLiteral("Vistaro"));
    QCOMPARE(shown.version, QStringLiteral("Version ") + version);
    QCOMPARE(shown.copyright, QStringLiteral("\u00a9 Copyright ") + years + QStringLiteral(" by "));
    QCOMPARE(shown.company, companyLine);
    // The design text goes, also when the comments are empty.
    QCOMPARE(shown.comments, comments);
}

// Each row gives one text and what is left of it in strings of at most 10, 20 and 40 characters.
void tst_About::shortStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("st10");
    QTest::addColumn<QString>("st20");
    QTest::addColumn<QString>("st40");

    // Ten characters to a group, so each cut falls at the end of a group: 10 after the first
    // digits, 20 after the first small letters, 40 after the second digits.
    const QString fifty = QStringLiteral("0123456789abcdefghijABCDEFGHIJ0123456789abcdefghij");
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("short text whole") << "1.00a"
                                      << "1.00a"
                                      << "1.00a"
                                      << "1.00a";
    QTest::newRow("exactly ten") << "0123456789"
                                 << "0123456789"
                                 << "0123456789"
                                 << "0123456789";
    QTest::newRow("fifty characters cut")
        << fifty << fifty.left(10) << fifty.left(20) << fifty.left(40);
    // Eleven characters of two bytes each in UTF-8. Counting bytes would leave five of them in the
    // shortest string; counting characters leaves ten and drops the last. The longer two keep all
    // eleven, though 22 bytes would not fit in 20.
    QTest::newRow("characters beyond ASCII count one each")
        << QStringLiteral("\u00a9\u00e9\u00e8\u00ea\u00eb\u00e0\u00e2\u00e4\u00f4\u00f6\u00fc")
        << QStringLiteral("\u00a9\u00e9\u00e8\u00ea\u00eb\u00e0\u00e2\u00e4\u00f4\u00f6")
        << QStringLiteral("\u00a9\u00e9\u00e8\u00ea\u00eb\u00e0\u00e2\u00e4\u00f4\u00f6\u00fc")
        << QStringLiteral("\u00a9\u00e9\u00e8\u00ea\u00eb\u00e0\u00e2\u00e4\u00f4\u00f6\u00fc");
}

void tst_About::shortStrings()
{
    QFETCH(QString, text);
    QFETCH(QString, st10);
    QFETCH(QString, st20);
    QFETCH(QString, st40);

    // The three strings get the text in three ways, by conversion, by assignment and by
    // construction, so that the cut is checked on each. The last is const, which also needs Str()
    // to be callable on a const string.
    St10 a = text;
    St20 b;
    b = text;
    const St40 c(text);
    QCOMPARE(a.Str(), st10);
    QCOMPARE(b.Str(), st20);
    QCOMPARE(c.Str(), st40);
}

void tst_About::productNameFromTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("product");

    // Its first 40 characters end with "version", so the cut drops the last word and the blank
    // before it.
    const QString long45 = QStringLiteral("Vistaro, the one-folder gallery, version two");
    QTest::newRow("the program's title") << "Vistaro"
                                         << "Vistaro";
    QTest::newRow("a title of 45 characters cut at 40") << long45 << long45.left(40);
}

void tst_About::productNameFromTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, product);

    // The name is changed before the component is made, and ProductName is compared before
    // Execute, so the name must have been taken and cut by then.
    QCoreApplication::setApplicationName(title);
    // A failing QCOMPARE returns from the function at once; the guard puts the name back on that
    // way out too, or the later tests would see the wrong product.
    const auto restore =
        qScopeGuard([] { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); });
    TAboutBoxWZ about(nullptr);
    QCOMPARE(about.ProductName.Str(), product);
    const Shown shown = ShowAndRecord(about);
    QCOMPARE(shown.title, QStringLiteral("About  ") + product);
    QCOMPARE(shown.product, product);
}

// The form's left edge is the main window's left plus half the difference of the widths, and its
// top is 50 below the main window's top. Halving drops the fraction towards zero: 200 - 475 = -275
// gives -137, and 800 - 475 = 325 gives 162.
void tst_About::position_data()
{
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<int>("formWidth");
    QTest::addColumn<QPoint>("pos");

    QTest::newRow("narrow main window: -275 halves to -137")
        << QRect(300, 100, 200, 200) << 475 << QPoint(300 - 137, 150);
    QTest::newRow("wide main window") << QRect(10, 20, 800, 600) << 475 << QPoint(10 + 162, 70);
    QTest::newRow("off the left of the screen") << QRect(0, 0, 200, 200) << 475 << QPoint(-137, 50);
    // The widths differ by 9, which halves to 4, so the left is 104; the top is 740 + 50 = 790.
    // The place is expected as computed, with no move back onto the screen.
    QTest::newRow("below the screen's bottom")
        << QRect(100, 740, 472, 310) << 463 << QPoint(104, 790);
    // 33000 - 200 = 32800 is above 32767, the largest signed 16-bit value, so it wraps to -32736,
    // and half of that is -16368. A calculation in plain int would give 16400.
    QTest::newRow("the difference is 16-bit")
        << QRect(0, 0, 33000, 200) << 200 << QPoint((32800 - 65536) / 2, 50);
}

void tst_About::position()
{
    QFETCH(QRect, mainFrame);
    QFETCH(int, formWidth);
    QFETCH(QPoint, pos);

    // The place is computed from numbers alone, so the rows can use frames wider than a real
    // screen.
    QCOMPARE(AboutBoxPos(mainFrame, formWidth), pos);
}

void tst_About::placedOverMainWindow()
{
    QMainWindow main;
    // Narrow and near the left edge on purpose: without borders the form would start at 40 + (200
    // - 463) / 2 = -91, so its left edge falls outside the screen.
    main.setGeometry(40, 600, 200, 200);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The guard below is declared after main and so runs before main is destroyed; MainForm never
    // points to a window that is gone.
    QMainWindow *previous = MainForm;
    MainForm = &main;
    const auto restore = qScopeGuard([previous] { MainForm = previous; });

    TAboutBoxWZ about(nullptr);
    const Shown shown = ShowAndRecord(about);
    const QRect frame = main.frameGeometry();
    // Placed by its frame, which the window system adds only once the form shows.
    QVERIFY(shown.frame.width() > 463);
    // The same sum as in position_data, cut to 16 bits and halved towards zero, but with the real
    // frame widths, since borders differ between window systems.
    QCOMPARE(
        shown.frame.topLeft(),
        QPoint(frame.left() + qint16(frame.width() - shown.frame.width()) / 2, frame.top() + 50));
    // The form is not kept inside the screen.
    QVERIFY(shown.frame.left() < 0);
}

// The form made directly, without a component filling it in, so the title and texts are those of
// the design and not the ones captions expects.
void tst_About::form()
{
    TAboutBox form(nullptr);
    QCOMPARE(form.objectName(), QStringLiteral("AboutBox"));
    QCOMPARE(form.windowTitle(), QStringLiteral("About"));
    QCOMPARE(form.size(), QSize(463, 297));
    // Equal minimum and maximum sizes are what keeps the user from resizing the form.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // focusWidget() also answers for a form not yet shown: it names the child that will get the
    // focus once the window is active.
    QCOMPARE(form.focusWidget(), form.OkButton);
    QVERIFY(form.OkButton->isDefault());
    QCOMPARE(form.OkButton->text(), QStringLiteral("Ok"));
    QCOMPARE(form.ContactButton->text(), QStringLiteral("&Contact"));
    QVERIFY(!form.ContactButton->icon().isNull());

    QCOMPARE(form.ProductName->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(form.Copyright->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QCOMPARE(form.CompanyName->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QVERIFY(form.ProductName->font().pixelSize() > form.Version->font().pixelSize());
    QVERIFY(form.Copyright->font().pixelSize() < form.Version->font().pixelSize());
    QVERIFY(form.Version->font().bold() && form.Copyright->font().bold());

    // geometry() is measured from each widget's parent, not from the form, so putting a widget
    // into another parent changes what its rectangle means here. The two buttons are centred as a
    // pair: 137 is free on the left, and 463 - 241 - 85 = 137 on the right.
    const QList<std::pair<QWidget *, QRect>> places{
        {form.Panel1, {8, 8, 449, 241}},         {form.ProgramIcon, {8, 8, 153, 129}},
        {form.ProductName, {184, 8, 257, 36}},   {form.Version, {184, 56, 257, 16}},
        {form.Copyright, {184, 88, 257, 16}},    {form.CompanyName, {184, 112, 257, 16}},
        {form.Comments, {8, 184, 433, 49}},      {form.OkButton, {137, 258, 85, 33}},
        {form.ContactButton, {241, 258, 85, 33}}};
    for (const auto &[widget, rect] : places)
        QCOMPARE(widget->geometry(), rect);
}

// The rows hold object names, which the test looks up with findChild; renaming a label's object
// makes the lookup fail.
void tst_About::accelerators_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("title line") << "ProductName";
    QTest::newRow("version line") << "Version";
    QTest::newRow("comments") << "Comments";
}

void tst_About::accelerators()
{
    QFETCH(QString, label);
    // "&" marks an accelerator on these lines, as on any label, and shows as itself on the
    // copyright line: drawn alike, "R&&D" here looks like "R&D" there.
    TAboutBox form(nullptr);
    form.show();
    // Gives a label the font, colours, size and alignment of another before drawing it, so that
    // two pictures can differ only in how the text itself is shown.
    auto drawn = [](QLabel *label, const QString &text, const QLabel *like) {
        label->setFont(like->font());
        label->setPalette(like->palette());
        label->resize(like->size());
        label->setAlignment(like->alignment());
        label->setText(text);
        return label->grab().toImage();
    };
    auto *marked = form.findChild<QLabel *>(label);
    QVERIFY(marked);
    const QImage doubled = drawn(marked, "R&&D", marked);
    QCOMPARE(drawn(form.Copyright, "R&D", marked), doubled);
    // Here "&" is taken as the mark of an accelerator and not drawn, so the picture must differ.
    // Without this check the comparison above would also pass if both labels treated "&" alike.
    QVERIFY(drawn(marked, "R&D", marked) != doubled);
}

void tst_About::iconAtItsOwnSize()
{
    TAboutBoxWZ withIcon(nullptr);
    const QImage picture = ShowAndRecord(withIcon).picture.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.size(), QSize(153, 129));
    // The rest of the area shows the panel behind, as do the icon's transparent pixels.
    const QColor panel = picture.pixelColor(152, 128);
    // The expected picture is the icon painted over the panel's colour, so that its transparent
    // pixels compare as panel.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(panel);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // icon is compared.
    QPainter(&icon).drawImage(0, 0, IconImage());
    QCOMPARE(picture.copy(0, 0, 32, 32), icon);
    // Makes sure that the icon has a visible pixel in its middle; an empty icon would match a
    // plain panel.
    QVERIFY(icon.pixelColor(16, 16) != panel);
    // The first pixels to the right of the icon and below it: if it were stretched or centred in
    // the label, it could reach them.
    QCOMPARE(picture.pixelColor(32, 0), panel);
    QCOMPARE(picture.pixelColor(0, 32), panel);

    // The base component leaves the picture area as stored, which is empty here.
    TAboutBoxDlg plain(nullptr);
    const QImage empty = ShowAndRecord(plain).picture.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(empty.pixelColor(0, 0), empty.pixelColor(152, 128));
}

// Execute gives true for Ok and false when the window is closed another way. "ok" is no key word
// of Dismiss, so it falls through to clicking the button. The Escape row expects true because the
// form stays open and the test then presses Ok.
void tst_About::executeResult_data()
{
    QTest::addColumn<bool>("contactFirst");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("result");

    QTest::newRow("Ok button") << false << "ok" << true;
    QTest::newRow("Enter presses Ok") << false << "enter" << true;
    QTest::newRow("the window's Close") << false << "close" << false;
    QTest::newRow("Escape leaves it open, Ok then") << false << "escape" << true;
    QTest::newRow("Ok after the contact form closed its own way") << true << "ok" << true;
}

void tst_About::executeResult()
{
    QFETCH(bool, contactFirst);
    QFETCH(QString, how);
    QFETCH(bool, result);

    TAboutBoxWZ about(nullptr);
    bool held = false;
    WhenModal<TAboutBox>([contactFirst, how, &held](TAboutBox *form) {
        // While Execute runs, the global AboutBox must point to the open form; after it, the test
        // expects null.
        held = AboutBox == form;
        if (contactFirst) {
            // This second wait is set up before the click, because the click does not return until
            // the contact form has closed. It looks for TContactForm, so the about form, still
            // modal at first, is not taken for it.
            WhenModal<TContactForm>([](TContactForm *contact) { contact->close(); });
            form->ContactButton->click();
        }
        // The form is asked afterwards whether it is still visible, so it has to exist until
        // Execute's own event loop has returned, even when this call closes it.
        Dismiss(form, how, form->OkButton);
        // A form without Cancel stays open on Escape; Ok then.
        if (form->isVisible())
            form->OkButton->click();
    });
    QCOMPARE(about.Execute(), result);
    QVERIFY(held);
    QCOMPARE(AboutBox, nullptr);
}

// The prefixes must be added to the label and not to the stored value; otherwise the second
// showing would read "Version Version 2.1".
void tst_About::versionSameOnSecondCall()
{
    TAboutBoxWZ about(nullptr);
    about.VerNumber = "2.1";
    about.Years = "1995";
    const Shown first = ShowAndRecord(about);
    const Shown second = ShowAndRecord(about);
    QCOMPARE(first.version, QStringLiteral("Version 2.1"));
    QCOMPARE(second.version, first.version);
    QCOMPARE(second.copyright, first.copyright);
}

void tst_About::contactForm_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("the Contact button") << 0;
    QTest::newRow("a click on the picture") << 1;
    QTest::newRow("a click on the company line") << 2;
}

void tst_About::contactForm()
{
    QFETCH(int, way);

    TAboutBoxWZ about(nullptr);
    about.CompanyName = MakerName;
    QStringList texts;
    QString title;
    bool aboutStaysOpen = false, onTop = false;
    WhenModal<TAboutBox>([&](TAboutBox *form) {
        // Opens the contact form once and returns when it has closed. It is called twice, so that
        // the second text shows whether the typing from the first is gone.
        auto open = [&] {
            WhenModal<TContactForm>([&](TContactForm *contact) {
                texts << contact->Memo1->toPlainText();
                title = contact->windowTitle();
                onTop = ContactForm == contact && contact->parentWidget() == form;
                // Typed text goes with the form.
                QTest::keyClicks(contact->Memo1, QStringLiteral("scribble"));
                contact->OkButton->click();
            });
            // Either way the click is handled at once and waits in the contact form, whose own
            // action ends it.
            if (way == 0)
                form->ContactButton->click();
            else
                QTest::mouseClick(way == 1 ? static_cast<QWidget *>(form->ProgramIcon)
                                           : form->CompanyName,
                                  Qt::LeftButton);
        };
        open();
        open();
        // Closing the contact form must hand control back to the about form, not close it along
        // with it.
        aboutStaysOpen = form->isVisible() && QApplication::activeModalWidget() == form;
        form->OkButton->click();
    });
    QVERIFY(about.Execute());
    // The count comes first because a failure here returns, which keeps texts[1] from being read
    // when fewer than two forms were opened.
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[1], texts[0]);
    QCOMPARE(title, QStringLiteral("Contact Information"));
    QVERIFY(onTop);
    QVERIFY(aboutStaysOpen);
    QCOMPARE(ContactForm, nullptr);
}

void tst_About::contactFormCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");

    QTest::newRow("OK button") << "ok" << true;
    QTest::newRow("Enter") << "enter" << true;
    QTest::newRow("window's Close") << "close" << true;
    QTest::newRow("Escape leaves it open: it has no Cancel") << "escape" << false;
}

void tst_About::contactFormCloses()
{
    QFETCH(QString, how);
    QFETCH(bool, closes);

    // The about form is shown directly and not through Execute, so the contact form is the only
    // modal window and its slot can be called as a plain function.
    TAboutBox about(nullptr);
    about.show();
    bool stayed = false;
    WhenModal<TContactForm>([&](TContactForm *contact) {
        Dismiss(contact, how, contact->OkButton);
        // Read before the fallback click, so it tells what the chosen way did by itself. The click
        // is there because ContactButtonClick would otherwise never return on Escape.
        stayed = contact->isVisible();
        if (stayed)
            contact->OkButton->click();
    });
    about.ContactButtonClick();
    QCOMPARE(!stayed, closes);
    QCOMPARE(ContactForm, nullptr);
    QVERIFY(about.isVisible());
}

void tst_About::contactTextIsStoredText()
{
    // The form is laid out at 96 pixels per inch.
    const FormScale design(96);
    TContactForm form(nullptr);
    QCOMPARE(form.objectName(), QStringLiteral("ContactForm"));
    // Expected sizes and places go through the same scale, so the numbers here are those of the
    // design and not screen pixels at another resolution.
    QCOMPARE(form.size(), design.Of(QSize(485, 273)));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(form.windowFlags() & Qt::CustomizeWindowHint);
    QCOMPARE(form.focusWidget(), form.OkButton);
    // Centred in the part of the screen left free by panels, and already so before the form is
    // shown.
    QCOMPARE(form.geometry().center(),
             QGuiApplication::primaryScreen()->availableGeometry().center());
    QVERIFY(form.OkButton->isDefault());
    QCOMPARE(form.OkButton->geometry(), design.Of(QRect(198, 232, 89, 33)));
    QCOMPARE(form.Memo1->geometry(), design.Of(QRect(8, 8, 465, 217)));
    QVERIFY(!form.Memo1->isReadOnly());
    QCOMPARE(form.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next widget, although the stored text itself has tabs in it as column
    // gaps.
    QVERIFY(form.Memo1->tabChangesFocus());
    QVERIFY(!form.font().bold());
    QCOMPARE(form.font().pixelSize(), design.Of(13));

    const QStringList lines = form.Memo1->toPlainText().split(QLatin1Char('\n'));
    // Must hold before the lines are read by index: the checks below go up to lines[8].
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines[0], QString::fromUtf8(MakerName));
    QVERIFY(lines[1].isEmpty());
    QCOMPARE(lines[2], QStringLiteral("Street :\t\t\tPostal :"));
    // One tab, a street line, two tabs on the first and three on the others, a postal line.
    const QRegularExpression twoColumns[] = {
        QRegularExpression(QStringLiteral("^\t[^\t]+\t\t[^\t]+$")),
        QRegularExpression(QStringLiteral("^\t[^\t]+\t\t\t[^\t]+$"))};
    for (int i = 3; i <= 6; ++i)
        QVERIFY2(twoColumns[i == 3 ? 0 : 1].match(lines[i]).hasMatch(), qPrintable(lines[i]));
    QVERIFY(lines[7].isEmpty());
    QVERIFY2(QRegularExpression(QStringLiteral("^Phone : [^\t]+\tFax : [^\t]+$"))
                 .match(lines[8])
                 .hasMatch(),
             qPrintable(lines[8]));

    // Enter in the text box is a new line there, not the OK button.
    form.show();
    // The key goes to the text box with the focus there, where Return belongs to the editor and
    // must not reach the default button.
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, Qt::Key_Return);
    QVERIFY(form.isVisible());
    // Nine lines have eight line breaks between them; the one typed makes nine.
    QCOMPARE(form.Memo1->toPlainText().count(QLatin1Char('\n')), 9);
}

// Makes the main function, with a QApplication for the widgets. The include after it brings in the
// code that moc generates for the class, needed because the class is defined in a source file and
// not in a header.
QTEST_MAIN(tst_About)
#include "tst_about.moc"
