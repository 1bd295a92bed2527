#pragma once

#include <memory>
#include <utility>

#include <QDialog>
#include <QSize>

#include "platform/forms/ErrorBox.h"

class QPushButton;

// The old modal results: OK gives 1; Cancel and the window's Close give 2.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

inline int ModalResultOf(const QDialog &form)
{
    return form.result() == QDialog::Accepted ? mrOk : mrCancel;
}

// What a form's stored definition says of it beyond the places of its controls.
struct FormDefinition {
    // The resolution its layout was drawn at (see FormScale).
    int designPpi = 120;
    // The bitmap buttons by kind. OK closes the form with mrOk and has the focus when the form
    // opens; Cancel closes it with mrCancel, as Escape does; Help only carries its glyph.
    QPushButton *okBtn = nullptr;
    QPushButton *cancelBtn = nullptr;
    QPushButton *helpBtn = nullptr;
    bool screenCentred = false;
};

// Sets up a form just built from its stored definition, once its fonts are set: scales it to
// its design resolution, fixes its size, gives its bitmap buttons their kinds, centres it on
// the screen with its frame when the definition says so, and puts the focus on its OK button. A
// form without a Cancel button ignores Escape: its ways out are OK and the window's Close.
void SetUpForm(QDialog &form, const FormDefinition &definition);

// The size a form's frame has once it is shown. The window system adds the frame only then,
// so until then it is taken to be as thick as the frame of the window the form is shown over.
QSize FrameSizeOf(const QWidget &form);

// Puts a form's frame in the middle of the screen of the window it is shown over.
void CentreOnScreen(QWidget &form);

// Centres a window that is about to be shown, and again once a window manager has framed it:
// only then is its frame's size known.
void CentreOnScreenWhenFramed(QWidget &window);

// A form made for one modal run and named in its unit's variable while it exists; it is
// destroyed, and the variable cleared, on every path out of the scope that made it.
template <typename Form> class ScopedForm
{
public:
    template <typename... Args>
    explicit ScopedForm(Form *&variable, Args &&...args)
        : m_variable(variable), m_form(std::make_unique<Form>(std::forward<Args>(args)...))
    {
        m_variable = m_form.get();
    }
    ~ScopedForm()
    {
        m_form.reset();
        m_variable = nullptr;
    }
    ScopedForm(const ScopedForm &) = delete;
    ScopedForm &operator=(const ScopedForm &) = delete;

    Form &operator*() const { return *m_form; }
    Form *operator->() const { return m_form.get(); }

private:
    Form *&m_variable;
    std::unique_ptr<Form> m_form;
};

// Runs a form modally and returns its modal result. A form's FormDestroy, when it has one,
// runs right after the modal run and before the object goes, through the error box, so that
// its error never leaves a destructor and the destruction completes.
template <typename Form> int RunModal(Form &form)
{
    form.exec();
    const int result = ModalResultOf(form);
    if constexpr (requires { form.FormDestroy(); })
        Guarded([&form] { form.FormDestroy(); });
    return result;
}

// Makes a form, names it in its variable, runs it modally and destroys it on every path.
template <typename Form, typename... Args> int RunModal(Form *&variable, Args &&...args)
{
    const ScopedForm<Form> form(variable, std::forward<Args>(args)...);
    return RunModal(*form);
}
