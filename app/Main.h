#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QString>

#include "platform/gallery/BusyPointer.h"
#include "platform/gallery/FrameThrottle.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TLabel.h"
#include "platform/pictures/GalleryPictures.h"
#include "ui_TMainForm.h"

struct DirEntry;
class QTimer;
class TAboutBoxWZ;
class TControl;
class TMainForm;

// One cell of the gallery: a file's picture with its name, less the extension, above it.
class TCombo
{
public:
    // Makes the cell for the file named by the main window's LoadName, the gallery's entry
    // Entry, and places it at the cursor. A picture that cannot be read leaves a
    // blank cell that takes no slot.
    TCombo(TMainForm &Owner, int Entry);

    // Mode 0 places, sizes and advances the cursor; 1 only places; 2 only sizes and advances.
    void Setup(qint16 Mode);

    // The cell's own controls, made with it in one allocation: a gallery holds many cells.
    TImage _Image;
    [[no_unique_address]] TLabel _Label; // Entry lies in its padding, 16 bytes less a cell
    // The gallery's entry, whose picture keeps the file's name: a gallery holds many cells.
    const int Entry;
    // The name's stored bytes, as the search found them, which the file is opened and handed
    // over by, whatever the caption: a name that is not UTF-8 does not encode back to them.
    QByteArray RawName() const;
    // The name as shown.
    QString FileName() const;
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
    void AddCell(int Entry);
    // Makes what the first screen needs (the status panel's and the captions' faces, the
    // window's memory on the screen, the pointer over a picture, the pictures' memory and
    // reading threads) as the window is being put on the screen: a load from outside waits for
    // that, and the first frame and cell would wait for these.
    void PrepareFirstScreen();
    // Fills the gallery with LoadDir's files of type LoadExt, LoadDir being the current
    // directory: what OK in the load dialog leads to, and a path given from outside too.
    void LoadFolder();
    // LoadFolder with LoadDir's files of type LoadExt listed already, in their order.
    void LoadListed(ListedFiles files);
    // LoadListed in two steps: the first begins to read the pictures, and makes no cell, so
    // that a window not yet on the screen shows its first screen the sooner; the second makes
    // the cells. A load or clear in between drops the first.
    void BeginListed(ListedFiles files);
    bool ListedBegun() const { return m_begun.has_value(); }
    void ShowBegun();
    // How many times a load or Clear emptied the gallery.
    quint32 Emptied() const { return m_emptied; }
    // Makes the cells of entries, found in LoadDir, in their order: the load after its search.
    void LoadEntries(std::vector<DirEntry> entries);

    // Gives image the picture of the gallery's entry, none when it cannot be read.
    void LoadPicture(TImage &image, int Entry);
    // The pictures of the gallery's cells.
    const GalleryPictures *Pictures() const { return &m_pictures; }
    GalleryPictures *Pictures() { return &m_pictures; }
    // The real path of a cell's file: the loaded folder and the name the search found; as
    // shown, and as the bytes the file is opened by.
    QString CellPath(const TCombo &cell) const;
    QByteArray CellFile(const TCombo &cell) const;
    // The picture of the cell whose file has that stored name, if it takes clicks; else nullptr.
    TImage *PictureNamed(const QByteArray &rawName) const;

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
    // A load's steps before its search, and after it: the cells, then the count.
    void ClearForLoad();
    void ShowListed(ListedFiles files);
    // A load's two steps: its pictures' reading begun, then its cells.
    void BeginEntries(ListedFiles files);
    void PlaceCells();
    void ReadSettings();
    void WriteSettings();
    // The cell whose picture this is, or nullptr.
    const TCombo *CellOf(const TControl *image) const;
    // A picture has come after its paint: its place is painted again.
    void PictureArrived(int Entry);

    FrameThrottle m_statusRepaint;
    BusyPointer m_busy;
    // The cells' pictures; every cell that shows one is gone before it.
    GalleryPictures m_pictures;
    // The load whose pictures are being read, while its cells are to be made: its first entry
    // and count.
    struct BegunLoad {
        int first, count;
    };
    std::optional<BegunLoad> m_begun;
    quint32 m_emptied = 0;
};
