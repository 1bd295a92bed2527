#pragma once

#include <memory>

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class TImage;

// A string that holds at most N characters: storing a longer one keeps its first N.
template <int N> class ShortString
{
public:
    ShortString() = default;
    ShortString(const QString &text) : m_text(text.left(N)) {}
    ShortString(const char *text) : ShortString(QString::fromUtf8(text)) {}

    operator const QString &() const { return m_text; }
    const QString &Str() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

private:
    QString m_text;
};

using St10 = ShortString<10>;
using St20 = ShortString<20>;
using St40 = ShortString<40>;

// The maker's name, which the about box shows on its company line.
inline constexpr char MakerName[] = "Fictional Pixel Works";

// Where the about form goes: 50 pixels below the main window's top and centred on it. The
// difference of the two widths is taken as 16 bits and halved toward zero; the result is not
// kept inside the screen. Both are frame geometries.
QPoint AboutBoxPos(const QRect &mainFrame, int formWidth);

// The about box as a component that a window carries: it holds the texts and, on Execute,
// shows a fresh about form filled from them over the main window.
class TAboutBoxDlg : public QObject
{
    Q_OBJECT

public:
    explicit TAboutBoxDlg(QObject *Owner);
    ~TAboutBoxDlg() override;

    // Shows the about form modally; true when it was closed with its OK button.
    bool Execute();

    // A copy of the application's icon, never shown by itself.
    const std::unique_ptr<TImage> Image;
    St40 ProductName;
    St40 CompanyName;
    St10 VerNumber;
    St20 Years;
    QString Comments;

protected:
    // Whether the form shows the application's icon in place of its own picture.
    bool ShowIcon = false;

private:
    void FillAboutForm();
};

// The about box with the program's icon.
class TAboutBoxWZ : public TAboutBoxDlg
{
    Q_OBJECT

public:
    explicit TAboutBoxWZ(QObject *Owner);
};
