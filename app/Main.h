#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QMainWindow>
#include <QString>

#include "platform/FrameThrottle.h"
#include "ui_TMainForm.h"

class QTimer;
class TImage;
class TLabel;
class TMainForm;

// One cell of the gallery: a file's picture with its name, less the extension, above it.
class TCombo
{
public:
    // Makes the cell for the file named by the main window's LoadName and places it at the
    // cursor. A picture that cannot be read leaves a blank cell that takes no slot.
    explicit TCombo(TMainForm &Owner);

    // Mode 0 places, sizes and advances the cursor; 1 only places; 2 only sizes and advances.
    void Setup(qint16 Mode);

    const std::unique_ptr<TImage> _Image;
    const std::unique_ptr<TLabel> _Label;
    // The name as the search found it: a click hands over this file, whatever the caption.
    const QString FileName;
};

class TMainForm : public QMainWindow, public Ui::TMainForm
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    void FormCreate();
    void LoadClick();
    void FormResize();
    void FileClick();
    void FormDestroy();
    void ClearClick();
    void HelpClick();
    void CopyClick();
    void ImageClick(TImage *Sender);
    void ImageDblClick(TImage *Sender);
    void Timer1Timer();

    void ResetLayout();
    void Relayout();
    void ClearCells();
    void AddCell();

    // The picture of the cell being made: the file named LoadName, by bare name from the
    // current directory; empty when it cannot be read.
    QImage LoadPicture() const;
    // The real path of a cell's file: the loaded folder and the name the search found.
    QString CellPath(const TCombo &cell) const;
    // Resizes the window so that the gallery's outer width is width (tests, headless driver).
    void SizeDisplayTo(int width);

    QTimer *Timer1;
    QString LoadDir;
    QString LoadExt;
    QString LoadName;
    QList<TCombo *> Combos;
    // False while the cell is made for an entry whose stored name is not valid UTF-8:
    // LoadName then names no file, or another one, so nothing is opened for it.
    bool LoadNameReadable = true;
    // Asks for the folder and file type to load; the headless driver answers it itself.
    std::function<qint16(QString &Dir, QString &Ext)> AskLoadPath;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DestroyCells();

    FrameThrottle m_statusRepaint;
};
