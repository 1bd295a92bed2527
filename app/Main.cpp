#include "app/Main.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <QBackingStore>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include "about/WzAboutD.h"
#include "common/Shared.h"
#include "dialogs/Help.h"
#include "dialogs/Load.h"
#include "dialogs/Setup.h"
#include "dialogs/View.h"
#include "platform/controls/Fonts.h"
#include "platform/controls/Glyphs.h"
#include "platform/files/DirSearch.h"
#include "platform/files/IniFile.h"
#include "platform/files/Paths.h"
#include "platform/files/PictureFormats.h"
#include "platform/files/ProgramStart.h"
#include "platform/forms/ErrorBox.h"
#include "platform/forms/ModalForm.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TLabel.h"
#include "platform/gallery/TScrollBox.h"
#include "platform/pictures/GalleryPictures.h"

namespace {

const QString CopiedNotice = QStringLiteral("Copied to clipboard");

// The window that a cell's picture reports to.
TMainForm *OwnerForm(const TControl *control)
{
    return static_cast<TMainForm *>(control->Owner());
}

const QFont &CaptionFont()
{
    static const QFont font = [] {
        QFont f(QStringLiteral("MSSansSerif"));
        f.setPixelSize(PointsToPixels(8));
        f.setBold(false);
        f.setItalic(false);
        f.setUnderline(false);
        f.setStrikeOut(false);
        // Unkerned, as captions always were; unkerned text is also measured without shaping.
        f.setKerning(false);
        return f;
    }();
    return font;
}

// The 16-bit parameter's value nearest to a measure or sum: a wrapped pitch would place the
// next cells over the ones before, and lose the largest picture met so far.
qint16 Nearest16(int value)
{
    return qint16(std::clamp<int>(value, std::numeric_limits<qint16>::min(),
                                  std::numeric_limits<qint16>::max()));
}

// A path on the clipboard: its text, and where the text does not name the file (a name that is
// not UTF-8 has none that does), the file's URL too, which holds every byte of it, for a
// program that takes files.
QMimeData *PathData(const QString &text, const QByteArray &file)
{
    auto *data = new QMimeData;
    data->setText(text);
    if (QFile::encodeName(text) != file)
        data->setUrls({FileUrl(file)});
    return data;
}

const QCursor &DragCursor()
{
    static const QCursor cursor = PictureCursor(QStringLiteral(":/pictures/drag.xpm"));
    return cursor;
}

} // namespace

// ---- TCombo ----------------------------------------------------------------------------------

TCombo::TCombo(TMainForm &Owner, int Entry) : _Image(&Owner), _Label(&Owner), Entry(Entry)
{
    _Image.SetParent(Owner.Display);
    _Label.SetParent(Owner.Display);
    _Image.Label = &_Label;
    // Any failure from here on leaves the cell as far as it was built, without a word.
    try {
        _Image.SetAutoSize(true);
        Owner.LoadPicture(_Image, Entry);
        if (_Image.Empty())
            return;
        Setup(1);
        _Image.OnClick = [](TControl *sender) {
            Guarded([sender] { OwnerForm(sender)->ImageClick(sender); });
        };
        _Image.OnDblClick = [](TControl *sender) {
            Guarded([sender] { OwnerForm(sender)->ImageDblClick(sender); });
        };
        _Image.Cursor = DragCursor();
        _Label.SetFont(CaptionFont());
        const QString &name = Owner.LoadName;
        _Label.SetCaption(name.left(std::max<qsizetype>(0, name.size() - 4)));
        Setup(2);
    } catch (...) {
    }
}

QByteArray TCombo::RawName() const
{
    return OwnerForm(&_Image)->Pictures()->Name(Entry);
}

QString TCombo::FileName() const
{
    return DecodedName(RawName());
}

void TCombo::Setup(qint16 Mode)
{
    TImage &P = _Image;
    TLabel &L = _Label;
    if (Mode != 2)
        L.SetPos(XPos + ImgX, YPos);
    if (Mode != 1)
        L.Invalidate();
    if (Mode != 2)
        P.SetPos(XPos + ImgX, YPos + ImgY);
    if (Mode == 1)
        return;

    if (AutoMode) {
        // Measured at its own size, also right after a manual pass has scaled it down.
        P.SetAutoSize(true);
        ImgW = Nearest16(P.Width());
        ImgH = Nearest16(P.Height());
        if (ImgW + ImgX > CellW)
            CellW = Nearest16(ImgW + ImgX);
        if (ImgH + ImgY > CellH)
            CellH = Nearest16(ImgH + ImgY);
    } else {
        P.SetSize(ImgW, ImgH);
        P.FitPictureInto(ImgW, ImgH);
    }
    P.Invalidate();

    XPos += CellW;
    if (XPos + CellW > OwnerForm(&P)->Display->width()) {
        YPos += CellH;
        XPos = CellX;
    }
}

// ---- TMainForm -------------------------------------------------------------------------------

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent), DecodeThreads(QThread::idealThreadCount()),
      PictureBudget(ConfiguredPictureBudget())
{
    MainForm = this;
    setupUi(this);
    // Made with the window's other components; then the values stored with the window apply.
    AboutBoxWZ1 = new TAboutBoxWZ(this);
    AboutBoxWZ1->setObjectName(QStringLiteral("AboutBoxWZ1"));
    AboutBoxWZ1->CompanyName = MakerName;
    AboutBoxWZ1->VerNumber = "1.00a";
    AboutBoxWZ1->Years = "1995";

    ClientArea->setFont(PixelFont(QLatin1String(NarrowSystemFamily), 16));

    LoadSpdBtn->setIcon(TwoImageIcon(QStringLiteral(":/pictures/load.xpm")));
    ClearSpdBtn->setIcon(TwoImageIcon(QStringLiteral(":/pictures/clear.xpm")));
    ViewSpdBtn->setIcon(TwoImageIcon(QStringLiteral(":/pictures/view.xpm")));
    SetupSpdBtn->setIcon(TwoImageIcon(QStringLiteral(":/pictures/setup.xpm")));
    TopPanel->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    AskLoadPath = ExecuteLoadPathDlg;
    m_pictures.Arrived = [this](int entry) { PictureArrived(entry); };
    ConnectGuarded(LoadMenu, &QAction::triggered, this, [this] { LoadClick(); });
    ConnectGuarded(LoadSpdBtn, &QToolButton::clicked, this, [this] { LoadClick(); });
    ConnectGuarded(ClearMenu, &QAction::triggered, this, [this] { ClearClick(); });
    ConnectGuarded(ClearSpdBtn, &QToolButton::clicked, this, [this] { ClearClick(); });
    ConnectGuarded(CopyMenu, &QAction::triggered, this, [this] { CopyClick(); });
    ConnectGuarded(ExitMenu, &QAction::triggered, this, [this] { FileClick(); });
    ConnectGuarded(SetupMenu, &QAction::triggered, this, [this] { SetupClick(); });
    ConnectGuarded(SetupSpdBtn, &QToolButton::clicked, this, [this] { SetupClick(); });
    ConnectGuarded(ViewMenu, &QAction::triggered, this, [this] { ViewClick(); });
    ConnectGuarded(ViewSpdBtn, &QToolButton::clicked, this, [this] { ViewClick(); });
    ConnectGuarded(HelpMenu2, &QAction::triggered, this, [this] { HelpClick(); });
    ConnectGuarded(About1, &QAction::triggered, this, [this] { About1Click(); });
    ConnectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // The area below the menu bar: the tool bar's 25 and the gallery's 263, 472 wide.
    resize(472, 288 + menuBar()->sizeHint().height());
    TopPanel->setFocus();
    Guarded([this] { FormCreate(); });
}

TMainForm::~TMainForm()
{
    Guarded([this] { FormDestroy(); });
    MainForm = nullptr;
}

void TMainForm::FormCreate()
{
    ReadSettings();
    AutoMode = true;
    ResetLayout();
}

void TMainForm::FormDestroy()
{
    DestroyCells();
}

void TMainForm::ViewClick()
{
    if (ExecuteViewDlg() == mrOk)
        Relayout();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Guarded([this] { FormResize(); });
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The status panel keeps to the tool bar's right edge.
    if (watched == TopPanel && event->type() == QEvent::Resize)
        Loading->move(TopPanel->width() - 1 - Loading->width(), Loading->y());
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::FormResize()
{
    // The smallest size holds for the frame that a window manager adds, or for the window
    // itself when there is none; each correction comes back here as a resize of its own.
    if (const int h = frameGeometry().height(); h < 200)
        resize(width(), height() + 200 - h);
    if (const int w = frameGeometry().width(); w < 200)
        resize(width() + 200 - w, height());
    Relayout();
}

void TMainForm::FileClick()
{
    close();
}

void TMainForm::SetupClick()
{
    if (ExecuteSetupDlg() == mrOk)
        WriteSettings();
}

void TMainForm::ReadSettings()
{
    IniFileName = IniFileNameFor(QCoreApplication::applicationFilePath());
    EditorName = IniFile(IniFileName)
                     .ReadString(QStringLiteral("Editor"), QStringLiteral("Name"),
                                 QStringLiteral("PBrush.Exe"));
}

void TMainForm::WriteSettings()
{
    IniFile(IniFileName).WriteString(QStringLiteral("Editor"), QStringLiteral("Name"), EditorName);
}

void TMainForm::HelpClick()
{
    ShowHelpDlg();
}

void TMainForm::CopyClick()
{
    // Copying is done by clicking a picture; the command stays for its shortcut's sake.
}

void TMainForm::ClearClick()
{
    ClearCells();
    // An empty gallery holds no memory for pictures.
    m_pictures.Clear(true);
    update();
}

const TCombo *TMainForm::CellOf(const TControl *image) const
{
    const auto it = std::find_if(Combos.cbegin(), Combos.cend(),
                                 [image](const TCombo *cell) { return &cell->_Image == image; });
    return it == Combos.cend() ? nullptr : *it;
}

TImage *TMainForm::PictureNamed(const QByteArray &rawName) const
{
    if (rawName.isEmpty())
        return nullptr; // no file's
    for (TCombo *cell : Combos) {
        if (cell->RawName() == rawName && cell->_Image.OnClick)
            return &cell->_Image;
    }
    return nullptr;
}

void TMainForm::ImageClick(TControl *Sender)
{
    const TCombo *cell = CellOf(Sender);
    if (!cell)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(PathData(CellPath(*cell), CellFile(*cell)), QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->setMimeData(PathData(CellPath(*cell), CellFile(*cell)), QClipboard::Selection);

    // A click during the notice keeps the text from before the first one.
    if (!(Timer1->isActive() && Loading->text() == CopiedNotice))
        SavedStatus = Loading->text();
    Loading->setText(CopiedNotice);
    Loading->repaint();
    Timer1->start();
}

void TMainForm::ImageDblClick(TControl *Sender)
{
    const TCombo *cell = CellOf(Sender);
    if (!cell)
        return;
    if (const int error = StartProgram(EditorName, CellFile(*cell)))
        ShowErrorDlg(QStringLiteral("Error ") + QString::number(error) + QLatin1Char('\r')
                     + QStringLiteral("in execution of ") + EditorName);
}

void TMainForm::Timer1Timer()
{
    Timer1->stop();
    if (Loading->text() == CopiedNotice)
        Loading->setText(SavedStatus);
}

void TMainForm::About1Click()
{
    AboutBoxWZ1->Execute();
}

void TMainForm::ResetLayout()
{
    if (AutoMode) {
        CellX = 10;
        CellY = 10;
        CellW = 50;
        CellH = 40;
        ImgX = 0;
        ImgY = 15;
        ImgW = 64;
        ImgH = 64;
    }
    XPos = CellX;
    YPos = CellY;
}

void TMainForm::Relayout()
{
    const QString saved = Loading->text();
    Loading->setText(QStringLiteral(" Adjusting Position"));
    Loading->repaint();
    m_busy.Start();
    const auto done = qScopeGuard([this] { m_busy.Stop(); });
    ResetLayout();
    qsizetype placed = 0;
    for (TCombo *cell : std::as_const(Combos)) {
        cell->Setup(0);
        // A look at the clock every thousand cells costs the re-layout nothing it could feel.
        if (++placed % 1024 == 0)
            m_busy.Check();
    }
    Loading->setText(saved);
}

void TMainForm::DestroyCells()
{
    // From the last made to the first, so that each leaves the gallery from its end.
    while (!Combos.isEmpty())
        delete Combos.takeLast();
    m_pictures.Clear(false);
    m_begun.reset();
    ++m_emptied;
}

void TMainForm::ClearCells()
{
    DestroyCells();
    Loading->setText(QString());
}

void TMainForm::LoadClick()
{
    if (AskLoadPath(LoadDir, LoadExt) == mrOk)
        LoadFolder();
}

void TMainForm::LoadFolder()
{
    ClearForLoad();
    // The whole list first, in one pass over the folder, so that pictures can be read ahead.
    std::vector<DirEntry> entries = DirSearch(JoinPath(LoadDir, PatternOf(LoadExt)), faAnyFile);
    // The reading threads are made before the listing is packed and freed: made after it, they
    // left 10 MB more of the heap in use once a load of 200,000 files was done.
    m_pictures.Prepare(DecodeThreads, PictureBudget);
    ShowListed(PackListing(std::move(entries)));
}

void TMainForm::LoadListed(ListedFiles files)
{
    ClearForLoad();
    ShowListed(std::move(files));
}

void TMainForm::ClearForLoad()
{
    XPos = CellX;
    YPos = CellY;
    ClearCells();
}

void TMainForm::ShowListed(ListedFiles files)
{
    BeginEntries(std::move(files));
    ShowBegun();
}

void TMainForm::BeginListed(ListedFiles files)
{
    ClearForLoad();
    BeginEntries(std::move(files));
}

void TMainForm::ShowBegun()
{
    PlaceCells();
    Loading->setText(QLatin1Char(' ') + QString::number(Combos.size()) + QStringLiteral(" [")
                     + LoadExt + QStringLiteral("] Loaded"));
}

void TMainForm::LoadEntries(std::vector<DirEntry> entries)
{
    BeginEntries(PackListing(std::move(entries)));
    PlaceCells();
}

void TMainForm::BeginEntries(ListedFiles files)
{
    GalleryPictures::LoadSettings settings;
    settings.threads = DecodeThreads;
    settings.budget = PictureBudget;
    if (!AutoMode)
        settings.box = QSize(ImgW, ImgH);
    settings.pixelRatio = Display->devicePixelRatioF();
    const int count = int(files.names.Size());
    m_begun = BegunLoad{m_pictures.BeginLoad(LoadDir, std::move(files), settings), count};
}

void TMainForm::PlaceCells()
{
    if (!m_begun)
        return;
    const auto [first, count] = *std::exchange(m_begun, std::nullopt);
    // The window may have taken its size on the screen since the reading began.
    m_pictures.BeginPlacing(Display->viewport()->height());
    // The first screen's paint, soon after, shows the status panel too; a repaint of the panel
    // of its own before it costs as much, as it waits for the window's last frame to be shown.
    m_statusRepaint.Restart();
    Combos.reserve(Combos.size() + count);
    m_busy.Start();
    const auto done = qScopeGuard([this] {
        m_pictures.EndLoad();
        m_busy.Stop();
    });
    bool shown = false;
    for (int i = 0; i < count; ++i) {
        LoadName = DecodedName(m_pictures.Name(first + i));
        AddCell(first + i);
        // Once no later cell can come on the first screen, it is shown, as the status panel
        // is; the rest of the folder is read after.
        if (!shown && m_pictures.FirstScreenPlaced()) {
            shown = true;
            m_pictures.ReadFirstScreen();
            Display->PaintNow();
        }
    }
}

void TMainForm::AddCell(int Entry)
{
    Loading->setText(QStringLiteral(" Loading ") + LoadName);
    // Once a frame, and whenever this thread is to wait on the picture or read it itself, so
    // that a slow file is named while it is read.
    if (m_statusRepaint.Due() || !m_pictures.Ready(Entry)) {
        m_busy.Check();
        Loading->repaint();
    }
    auto cell = std::make_unique<TCombo>(*this, Entry);
    if (!cell->_Image.Empty())
        m_pictures.Placed(Entry, cell->_Image.Top());
    Combos.append(cell.get());
    cell.release();
}

void TMainForm::PictureArrived(int Entry)
{
    // The cells are the gallery's entries, in order: the cell of an entry is found at once.
    const TCombo *cell = Entry < Combos.size() ? Combos[Entry] : nullptr;
    if (!cell || cell->_Image.Entry() != Entry) {
        const auto it = std::find_if(Combos.cbegin(), Combos.cend(), [Entry](const TCombo *c) {
            return c->_Image.Entry() == Entry;
        });
        cell = it == Combos.cend() ? nullptr : *it;
    }
    if (cell)
        cell->_Image.InvalidateRect();
}

void TMainForm::PrepareFirstScreen()
{
    // Each is made on its first use otherwise, in the first frame: a face found and loaded
    // takes 0.3 ms and more, the window's memory on the screen 0.2.
    QFontMetrics(Loading->font()).height();
    QFontMetrics(CaptionFont()).height();
    backingStore()->resize(size());
    DragCursor();
    m_pictures.Prepare(DecodeThreads, PictureBudget);
}

void TMainForm::LoadPicture(TImage &image, int Entry)
{
    if (m_pictures.Found(Entry))
        image.SetPicture(m_pictures, Entry);
}

QString TMainForm::CellPath(const TCombo &cell) const
{
    return JoinPath(LoadDir, cell.FileName());
}

QByteArray TMainForm::CellFile(const TCombo &cell) const
{
    return JoinPath(QFile::encodeName(LoadDir), cell.RawName());
}
