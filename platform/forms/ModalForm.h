#pragma once

#include <memory>
#include <utility>

#include <QDialog>

#include "platform/forms/ErrorBox.h"

// The old modal results: OK gives 1; Cancel and the window's Close give 2.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

inline int ModalResultOf(const QDialog &form)
{
    return form.result() == QDialog::Accepted ? mrOk : mrCancel;
}

// Create a form, run it modally, destroy it on every path. A form's FormDestroy, when it has
// one, runs right after the modal run and before the object goes, through the error box, so
// that its error never leaves a destructor and the destruction completes.
template <typename Form, typename... Args> int RunModal(Args &&...args)
{
    auto form = std::make_unique<Form>(std::forward<Args>(args)...);
    form->exec();
    const int result = ModalResultOf(*form);
    if constexpr (requires { form->FormDestroy(); })
        Guarded([&form] { form->FormDestroy(); });
    return result;
}
