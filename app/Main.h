#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QMainWindow>
#include <QString>

#include "platform/gallery/BusyPointer.h"
#include "platform/gallery/FrameThrottle.h"
#include "ui_TMainForm.h"

class PictureArena;
class PictureDecoder;
class PictureStore;
class QTimer;
class TAboutBoxWZ;
class TControl;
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
    void ViewClick();
    void ClearClick();
    void SetupClick();
    void HelpClick();
    void CopyClick();
    void ImageClick(TControl *Sender);
    void ImageDblClick(TControl *Sender);
    void Timer1Timer();
    void About1Click();

    void ResetLayout();
    void Relayout();
    void ClearCells();
    void AddCell();
    // Fills the gallery with LoadDir's files of type LoadExt, LoadDir being the current
    // directory: what OK in the load dialog leads to, and a path given from outside too.
    void LoadFolder();

    // Gives image the picture of the cell being made, none when it cannot be read: while a
    // folder loads, read ahead from it and kept in the gallery's store; else the file named
    // LoadName, from the current directory.
    void LoadPicture(TImage &image);
    // The pictures of the gallery's cells, from the last load on; nullptr before it.
    const PictureStore *Pictures() const { return m_pictures.get(); }
    // The real path of a cell's file: the loaded folder and the name the search found.
    QString CellPath(const TCombo &cell) const;

    QTimer *Timer1;
    TAboutBoxWZ *AboutBoxWZ1;
    QString LoadDir;
    QString LoadExt;
    QString LoadName;
    QList<TCombo *> Combos;
    // The threads that read a folder's pictures, this one among them: the others read ahead
    // of the cells; with 1 the cells read them themselves.
    int DecodeThreads;
    // The bytes that a load's pictures may keep in memory.
    qint64 PictureBudget;
    // Asks for the folder and file type to load; the headless driver answers it itself.
    std::function<qint16(QString &Dir, QString &Ext)> AskLoadPath;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DestroyCells();
    void ReadSettings();
    void WriteSettings();
    // The cell whose picture this is, or nullptr.
    const TCombo *CellOf(const TControl *image) const;

    FrameThrottle m_statusRepaint;
    BusyPointer m_busy;
    // Made by each load, and gone after the cells that show its pictures.
    std::unique_ptr<PictureStore> m_pictures;
    // Where the pictures are kept, from one load to the next until a Clear.
    std::shared_ptr<PictureArena> m_pictureMemory;
    // While a folder loads: its pictures, read ahead, and the entry whose cell is being made.
    std::unique_ptr<PictureDecoder> m_decoder;
    int m_entry = 0;
};
