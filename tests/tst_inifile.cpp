// The settings file: its name beside the program, and the profile file's reading and writing.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "Entries.h"
#include "Sandbox.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Exception.h"

namespace {
// Handed to ReadString() as the fallback, so a row that expects it says that no key was found. The
// settings texts below spell the same name out themselves and do not follow a change made here.
const QString Default = QStringLiteral("PBrush.Exe");

// A tmpfs of a few pages, mounted while alive, so that a test can fill it up.
class SmallDisk
{
public:
    // A failure of either step does not end the test. Its text stays in m_error, which Error()
    // gives to the caller and which tells the destructor whether there is anything to unmount.
    SmallDisk(const QString &mountPoint, int bytes) : m_mountPoint(QFile::encodeName(mountPoint))
    {
        // For 256 KiB this gives "size=262144,mode=0755": the top folder belongs to root, and
        // other users may enter it but make nothing in it.
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        // The folder has to exist before something can be mounted on it, and the || keeps mount()
        // from running when mkpath() fails.
        if (!QDir().mkpath(mountPoint)
            || ::mount("tmpfs", m_mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       options.constData())
                   != 0)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    // MNT_DETACH takes the disk out of the tree even while something on it is still open. The
    // tests declare the owner of this disk after their Sandbox, so the unmounting comes before the
    // Sandbox goes.
    ~SmallDisk()
    {
        if (m_error.isEmpty())
            ::umount2(m_mountPoint.constData(), MNT_DETACH);
    }

    // Empty once mounted.
    const QString &Error() const { return m_error; }

    // Takes up every byte that is left but pagesLeft pages.
    void Fill(int pagesLeft = 0) const
    {
        // Unbuffered, so that each write reaches the disk at once and its result tells whether the
        // disk is full. A buffer would accept bytes that do not fit.
        QFile filler(QFile::decodeName(m_mountPoint) + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            qFatal("cannot fill %s", m_mountPoint.constData());
        const QByteArray page(Page, 'x');
        // Writes whole pages until one falls short; the loop after it takes up single bytes until
        // not even one fits.
        while (filler.write(page) == page.size()) {
        }
        while (filler.write(page.left(1)) == 1) {
        }
        // Cuts the room back off the filler's end: Fill(1) frees its last 4096 bytes, Fill(0)
        // resizes it to the size it has. A negative count would ask for a larger filler, so
        // writeOnSmallDisk() does not call this for Plenty, which is -1.
        if (!filler.resize(filler.size() - pagesLeft * Page))
            qFatal("cannot make room on %s", m_mountPoint.constData());
    }

    // The unit of Fill(). The file sizes in writeOnSmallDisk_data() are chosen against it: 4096
    // fills one page, 16384 four and 40960 ten, while 30 bytes leave most of a page free.
    static constexpr int Page = 4096;

private:
    // Kept encoded, as mount() and umount2() take it. Fill() decodes it again for its file name.
    QByteArray m_mountPoint;
    QString m_error;
};

// A settings file of exactly bytes (25 at least) whose [Editor] Name is PBrush.Exe, with, where
// there is room, many sections after it and the last one at the very end.
QByteArray SettingsOfSize(qsizetype bytes)
{
    // These two lines are the 25 bytes that the smallest size allows for.
    QByteArray text = "[Editor]\nName=PBrush.Exe\n";
    // A section takes 78 bytes, 79 from number 10 and 80 from number 100. The loop therefore stops
    // with at least 121 bytes to go, enough for the last section and a comment line. For a size of
    // 30 it does not run at all.
    for (int i = 0; text.size() < bytes - 200; ++i)
        text +=
            "\n[Section " + QByteArray::number(i) + "]\nKey=" + QByteArray(60, 'a' + i % 26) + "\n";
    const QByteArray last = "\n[Last]\nEnd=here\n";
    // The last section takes 17 bytes, and the 2 more are for the shortest comment line, a
    // semicolon and a line feed. Where they do not fit, the section is left out.
    const QByteArray tail = bytes - text.size() >= last.size() + 2 ? last : QByteArray();
    // A comment line of dashes takes up the rest. For 30 bytes, 5 are missing after the first 25:
    // a semicolon, 3 dashes and a line feed.
    if (text.size() < bytes)
        text += ';' + QByteArray(bytes - text.size() - tail.size() - 2, '-') + '\n';
    return text + tail;
}

// Used as a user and as a group number, both for the writer and for the files handed to it.
constexpr uid_t Nobody = 65534;
// Another user, and a group that nobody is given where a row asks.
constexpr uid_t OtherUser = 65533;
// The same number as OtherUser's, but used as a group. The writer belongs to it only when Write()
// is given a --groups option.
constexpr gid_t SharedGroup = 65533;

// Runs ini-write as user nobody, so that a folder can be closed to it and a file be another
// user's: root may write anywhere. Beside it, a small disk is mounted. Skip() says why it
// cannot be done here, empty when it can.
class WriterAsNobody
{
public:
    // The checks run from the cheapest to the mount, and the first that fails sets m_skip and ends
    // the set-up. After such an early return there is no disk, so a test has to look at Skip()
    // before it uses Disk() or Write().
    explicit WriterAsNobody(const Sandbox &box)
        : m_setpriv(QStandardPaths::findExecutable(QStringLiteral("setpriv"))),
          m_writer(box.PathOf(QStringLiteral("ini-write")))
    {
        if (::geteuid() != 0) {
            m_skip = QStringLiteral("mounting a small tmpfs and running as another user need root");
            return;
        }
        // findExecutable() gives an empty string for a program it does not find on the PATH.
        if (m_setpriv.isEmpty()) {
            m_skip = QStringLiteral("setpriv (util-linux) is not installed");
            return;
        }
        // A trial run, since setpriv may be installed and still not be allowed to change the user.
        // A program that cannot start or crashes gives a negative result, which counts as a
        // failure here too.
        if (QProcess::execute(m_setpriv, As({}) + QStringList{QStringLiteral("true")}) != 0) {
            m_skip = QStringLiteral("cannot run a program as user nobody");
            return;
        }
        // The build folder may be closed to other users, so the writer runs from here.
        if (!QFile::setPermissions(box.Path(), QFile::ReadOwner | QFile::WriteOwner
                                                   | QFile::ExeOwner | QFile::ReadOther
                                                   | QFile::ExeOther)
            || !QFile::copy(QStringLiteral(VISTARO_INI_WRITE), m_writer))
            qFatal("cannot set up the writer in %s", qPrintable(box.Path()));
        // Room for the largest file, a copy of it, and the filler.
        m_disk = std::make_unique<SmallDisk>(box.PathOf(QStringLiteral("disk")), 256 * 1024);
        // A mount that is refused skips the test as well. The disk object then exists, but nothing
        // is mounted behind it.
        if (!m_disk->Error().isEmpty())
            m_skip = QStringLiteral("cannot mount a tmpfs: ") + m_disk->Error();
    }

    const QString &Skip() const { return m_skip; }
    // Valid only while Skip() is empty: the pointer is null when the constructor returned early.
    const SmallDisk &Disk() const { return *m_disk; }

    // Writes Editor's Name; gives what the writer says on its standard error, empty when it
    // wrote. options are setpriv's for groups and capabilities, none by default.
    QString Write(const QString &path, const QString &value, const QStringList &options = {}) const
    {
        QProcess process;
        // With no options the command is "setpriv --reuid=65534 --regid=65534 --clear-groups --
        // ini-write path Editor Name value", the writer given with its full path.
        process.start(m_setpriv, As(options)
                                     + QStringList{m_writer, path, QStringLiteral("Editor"),
                                                   QStringLiteral("Name"), value});
        // Also false when the program could not be started, or has not ended within the 30 seconds
        // that Qt waits by default. The text returned then fails the caller's comparison.
        if (!process.waitForFinished())
            return QStringLiteral("the writer did not end");
        const QString error = QString::fromUtf8(process.readAllStandardError());
        // Callers take an empty text as success, so an exit code other than 0 without a message
        // must be turned into one.
        if (error.isEmpty() && process.exitCode() != 0)
            return QStringLiteral("the writer ended with %1").arg(process.exitCode());
        return error;
    }

private:
    // The options given take the place of --clear-groups, they are not added to it. As setpriv
    // wants to be told what becomes of the groups when --regid is set, they have to include a
    // group option such as --groups. The closing "--" keeps the arguments of the program that
    // follows from being read as setpriv's own.
    static QStringList As(const QStringList &options)
    {
        return QStringList{QStringLiteral("--reuid=%1").arg(Nobody),
                           QStringLiteral("--regid=%1").arg(Nobody)}
               + (options.isEmpty() ? QStringList{QStringLiteral("--clear-groups")} : options)
               + QStringList{QStringLiteral("--")};
    }

    const QString m_setpriv;
    // The copy in the Sandbox, which user nobody can reach, not the program in the build folder.
    const QString m_writer;
    // Null until all checks before the mount have passed. Destroying it unmounts the disk.
    std::unique_ptr<SmallDisk> m_disk;
    QString m_skip;
};

// Follows links, as stat() does, and ends the whole test program on failure. The tests compare
// st_ino before and after a write: the same number means the file was written in place, another
// that a new file took its name.
struct stat StatOf(const QString &path)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        qFatal("cannot stat %s", qPrintable(path));
    return st;
}

} // namespace

// Most functions call IniFile within the test program. failedSync(), writeOnSmallDisk() and
// keepsOwnerAndPlace() start the separate ini-write program, because they need a changed
// environment or another user. The last two are skipped where WriterAsNobody cannot be set up, for
// example without root.
class tst_IniFile : public QObject
{
    Q_OBJECT

private slots:
    void fileNameFor_data();
    void fileNameFor();
    void read_data();
    void read();
    void readOnlyRegularFiles_data();
    void readOnlyRegularFiles();
    void write_data();
    void write();
    void roundTrip_data();
    void roundTrip();
    void failedWrite_data();
    void failedWrite();
    void writeThroughLink();
    void failedSync_data();
    void failedSync();
    void writeOnSmallDisk_data();
    void writeOnSmallDisk();
    void keepsOwnerAndPlace_data();
    void keepsOwnerAndPlace();
};

// The name is cut at the first dot after the last slash and gets ".Ini": "/opt/vistaro.x.y" is cut
// to "/opt/vistaro". Dots in the folders before it do not count.
void tst_IniFile::fileNameFor_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no dot") << "/usr/bin/vistaro"
                            << "/usr/bin/vistaro.Ini";
    QTest::newRow("dot in the name") << "/opt/vistaro.bin"
                                     << "/opt/vistaro.Ini";
    QTest::newRow("the first dot of the name") << "/opt/vistaro.x.y"
                                               << "/opt/vistaro.Ini";
    QTest::newRow("dots in folders") << "/home/u/.local/bin/vistaro"
                                     << "/home/u/.local/bin/vistaro.Ini";
    QTest::newRow("dots in folders and name") << "/apps.v2/a.b/vistaro.exe"
                                              << "/apps.v2/a.b/vistaro.Ini";
    // The first dot is the first character here, so nothing of the name is left before ".Ini".
    QTest::newRow("name beginning with a dot") << "/opt/.vistaro"
                                               << "/opt/.Ini";
    QTest::newRow("at the root") << "/vistaro"
                                 << "/vistaro.Ini";
    QTest::newRow("bare name") << "vistaro"
                               << "vistaro.Ini";
}

void tst_IniFile::fileNameFor()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    QCOMPARE(IniFileNameFor(program), expected);
}

// A row that expects Default says the key was not found, one that expects an empty string says it
// was found without a value.
void tst_IniFile::read_data()
{
    // Tells a missing file from an empty one, as both have empty content.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");

    // One comment line as long as the limit on reading, so whatever follows it lies beyond that
    // limit.
    const QByteArray pastFirstMiB = QByteArray(IniFile::MaxBytes, ';');
    QTest::newRow("missing file") << false << QByteArray() << Default;
    QTest::newRow("empty file") << true << QByteArray() << Default;
    QTest::newRow("missing section") << true << QByteArray("[Other]\nName=gimp\n") << Default;
    QTest::newRow("missing key") << true << QByteArray("[Editor]\nOther=gimp\n") << Default;
    QTest::newRow("plain value") << true << QByteArray("[Editor]\nName=gimp\n") << "gimp";
    QTest::newRow("section and key in other case")
        << true << QByteArray("[EDITOR]\nnAmE=gimp\n") << "gimp";
    QTest::newRow("blanks around section, key and value")
        << true << QByteArray("  [ Editor ]  \n \t Name  =   gimp -n  \t\n") << "gimp -n";
    QTest::newRow("double quotes stripped")
        << true << QByteArray("[Editor]\nName=\"my editor\"\n") << "my editor";
    QTest::newRow("single quotes stripped")
        << true << QByteArray("[Editor]\nName='x y'\n") << "x y";
    // Shows the order: the blanks outside the quotes go first, then the quotes, and the blanks
    // inside them stay.
    QTest::newRow("quotes inside blanks stripped")
        << true << QByteArray("[Editor]\nName =  \" x \"  \n") << " x ";
    QTest::newRow("only one pair of quotes stripped")
        << true << QByteArray("[Editor]\nName=\"\"x\"\"\n") << "\"x\"";
    // The value begins with a quote but ends with b, so the two quotes are not a pair around it.
    QTest::newRow("quotes that do not enclose stay")
        << true << QByteArray("[Editor]\nName=\"a\" b\n") << "\"a\" b";
    QTest::newRow("unlike quotes stay") << true << QByteArray("[Editor]\nName=\"a'\n") << "\"a'";
    // One character is both the first and the last, yet it is no pair; stripping takes at least
    // two.
    QTest::newRow("a lone quote stays") << true << QByteArray("[Editor]\nName=\"\n") << "\"";
    QTest::newRow("empty value is no default") << true << QByteArray("[Editor]\nName=\n") << "";
    // The line is split at its first equals sign, so later ones belong to the value.
    QTest::newRow("equals sign in the value")
        << true << QByteArray("[Editor]\nName=ed --x=1\n") << "ed --x=1";
    QTest::newRow("line without equals sign is no key")
        << true << QByteArray("[Editor]\nName\n") << Default;
    QTest::newRow("comment is no key")
        << true << QByteArray("[Editor]\n;Name=x\n#Name=y\n") << Default;
    QTest::newRow("key before any section")
        << true << QByteArray("Name=x\n[Editor]\nA=1\n") << Default;
    QTest::newRow("key of the next section")
        << true << QByteArray("[Editor]\n[Other]\nName=x\n") << Default;
    // The search ends with the first [Editor], even though a later one has the key. Writing
    // follows the same rule and adds the key to the first section.
    QTest::newRow("first section of the name counts")
        << true << QByteArray("[Editor]\nA=1\n[Editor]\nName=second\n") << Default;
    QTest::newRow("first key of the name counts")
        << true << QByteArray("[Editor]\nName=one\nName=two\n") << "one";
    QTest::newRow("CRLF endings") << true
                                  << QByteArray("[Other]\r\nA=1\r\n[Editor]\r\nName=gimp\r\n")
                                  << "gimp";
    QTest::newRow("CR endings") << true << QByteArray("[Editor]\rName=gimp\r") << "gimp";
    QTest::newRow("no ending on the last line")
        << true << QByteArray("[Editor]\nName=gimp") << "gimp";
    // Left in place, the mark would stand before the bracket, and the first line would not be
    // taken for a section.
    QTest::newRow("byte-order mark")
        << true << QByteArray("\xEF\xBB\xBF[Editor]\nName=gimp\n") << "gimp";
    // The literal is broken before "e/ed" because a hex escape takes in every hex digit after it:
    // \x9F followed by e would be read as one number.
    QTest::newRow("UTF-8 value") << true
                                 << QByteArray("[Editor]\nName=/opt/gr\xC3\xB6\xC3\x9F"
                                               "e/ed\n")
                                 << "/opt/größe/ed";
    // A file over the limit is still read as far as the limit goes. Writing to such a file is
    // refused, as failedWrite() checks.
    QTest::newRow("key within the first MiB of a larger file")
        << true << QByteArray("[Editor]\nName=gimp\n" + pastFirstMiB) << "gimp";
    QTest::newRow("key past the first MiB")
        << true << QByteArray("[Editor]\n" + pastFirstMiB + "\nName=gimp\n") << Default;
}

void tst_IniFile::read()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    Sandbox box;
    const QString path = box.PathOf(QStringLiteral("vistaro.Ini"));
    if (exists)
        box.File(QStringLiteral("vistaro.Ini"), content);
    QCOMPARE(IniFile(path).ReadString(QStringLiteral("Editor"), QStringLiteral("Name"), Default),
             expected);
}

// The sign after the name gives MakeEntries() the kind of entry: a slash for a folder, a bar for a
// FIFO, and ">" for a link to what follows.
void tst_IniFile::readOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder") << "vistaro.Ini/" << Default;
    QTest::newRow("FIFO, which would block a read") << "vistaro.Ini|" << Default;
    // Reading /dev/zero never comes to an end. The entry is a link, so the kind that counts is
    // that of its target.
    QTest::newRow("device") << "vistaro.Ini>/dev/zero" << Default;
    QTest::newRow("link to a settings file") << "vistaro.Ini>real"
                                             << "gimp";
    QTest::newRow("dangling link") << "vistaro.Ini>gone" << Default;
}

void tst_IniFile::readOnlyRegularFiles()
{
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    Sandbox box;
    // Made for every row, but only the link row leads to it; the other rows must not find its
    // value.
    box.File(QStringLiteral("real"), "[Editor]\nName=gimp\n");
    MakeEntries(box, {entry});
    const QString path = box.PathOf(QStringLiteral("vistaro.Ini"));
    QCOMPARE(IniFile(path).ReadString(QStringLiteral("Editor"), QStringLiteral("Name"), Default),
             expected);
}

// Both texts are compared byte for byte, so each row also fixes what has to stay untouched around
// the value.
void tst_IniFile::write_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("new file") << false << QByteArray() << "gimp"
                              << QByteArray("[Editor]\nName=gimp\n");
    QTest::newRow("empty file") << true << QByteArray() << "gimp"
                                << QByteArray("[Editor]\nName=gimp\n");
    QTest::newRow("only the value changes; sections, keys, comments, CRLF kept")
        << true
        << QByteArray("; my settings\r\n[Other]\r\nKey = 1\r\n\r\n[Editor]\r\nName=PBrush.Exe\r\n"
                      "Size=3\r\n; end\r\n")
        << "gimp"
        << QByteArray("; my settings\r\n[Other]\r\nKey = 1\r\n\r\n[Editor]\r\nName=gimp\r\n"
                      "Size=3\r\n; end\r\n");
    // The blanks before the key and around the equals sign stay, while those after the old value
    // go with it.
    QTest::newRow("the key's own spelling and spacing kept")
        << true << QByteArray("[editor]\n  NAME = old value  \n") << "gimp"
        << QByteArray("[editor]\n  NAME = gimp\n");
    QTest::newRow("the same value writes the same bytes")
        << true << QByteArray("[Editor]\r\nName=gimp\r\n") << "gimp"
        << QByteArray("[Editor]\r\nName=gimp\r\n");
    // The key goes after the last line in use, A=1, not before the next header. The blank line and
    // the comment stay with [Other].
    QTest::newRow("key added at the end of its section")
        << true << QByteArray("[Editor]\nA=1\n\n; the next one\n[Other]\nB=2\n") << "gimp"
        << QByteArray("[Editor]\nA=1\nName=gimp\n\n; the next one\n[Other]\nB=2\n");
    QTest::newRow("key added under an empty section")
        << true << QByteArray("[Editor]\n[Other]\n") << "gimp"
        << QByteArray("[Editor]\nName=gimp\n[Other]\n");
    // The last line gets its missing ending first, or the key would run on from A=1. Both endings
    // follow the CRLF of the file.
    QTest::newRow("key added after a last line without ending")
        << true << QByteArray("[Editor]\r\nA=1") << "gimp"
        << QByteArray("[Editor]\r\nA=1\r\nName=gimp\r\n");
    QTest::newRow("key added to the first section of the name only")
        << true << QByteArray("[Editor]\nA=1\n[Editor]\nName=x\n") << "gimp"
        << QByteArray("[Editor]\nA=1\nName=gimp\n[Editor]\nName=x\n");
    QTest::newRow("section added at the end, in the file's CRLF")
        << true << QByteArray("[Other]\r\nB=2\r\n") << "gimp"
        << QByteArray("[Other]\r\nB=2\r\n\r\n[Editor]\r\nName=gimp\r\n");
    // Two line feeds are needed here, one to end B=2 and one for the blank line before the new
    // section.
    QTest::newRow("section added after a last line without ending")
        << true << QByteArray("[Other]\nB=2") << "gimp"
        << QByteArray("[Other]\nB=2\n\n[Editor]\nName=gimp\n");
    // The blank line already there serves as the separator, so no second one is added.
    QTest::newRow("section added after a closing blank line")
        << true << QByteArray("[Other]\nB=2\n\n") << "gimp"
        << QByteArray("[Other]\nB=2\n\n[Editor]\nName=gimp\n");
    // Without quotes, reading would trim the blanks and give back another value.
    QTest::newRow("value with outer blanks goes in quotes")
        << true << QByteArray("[Editor]\nName=x\n") << "  gimp  "
        << QByteArray("[Editor]\nName=\"  gimp  \"\n");
    // Reading strips one pair of quotes. The added double quotes are the pair it takes, and the
    // single ones survive as part of the value.
    QTest::newRow("value with enclosing quotes goes in more quotes")
        << true << QByteArray("[Editor]\nName=x\n") << "'gimp'"
        << QByteArray("[Editor]\nName=\"'gimp'\"\n");
    QTest::newRow("value beginning with a byte-order mark goes in quotes")
        << true << QByteArray("[Editor]\nName=x\n") << QString(QChar(0xFEFF)) + "gimp"
        << QByteArray("[Editor]\nName=\"\xEF\xBB\xBFgimp\"\n");
    QTest::newRow("empty value") << true << QByteArray("[Editor]\nName=x\n") << ""
                                 << QByteArray("[Editor]\nName=\n");
    // FF and FE cannot occur in UTF-8. Decoding the whole file and encoding it again would turn
    // them into replacement characters, so the lines around the value have to be kept as bytes.
    QTest::newRow("bytes that are not UTF-8 and a byte-order mark kept")
        << true << QByteArray("\xEF\xBB\xBF[Other]\nK=\xFF\xFE\n[Editor]\nName=x\n")
        << "gr\u00F6\u00DFe"
        << QByteArray("\xEF\xBB\xBF[Other]\nK=\xFF\xFE\n[Editor]\nName=gr\xC3\xB6\xC3\x9F"
                      "e\n");
}

// Reads the file back as raw bytes rather than through ReadString(), which would hide changes in
// spacing, quotes or line endings.
void tst_IniFile::write()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    Sandbox box;
    const QString path = box.PathOf(QStringLiteral("vistaro.Ini"));
    if (exists)
        box.File(QStringLiteral("vistaro.Ini"), before);
    IniFile(path).WriteString(QStringLiteral("Editor"), QStringLiteral("Name"), value);
    QCOMPARE(ReadAll(path), after);
    // Nothing is left beside it.
    QCOMPARE(QDir(box.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"vistaro.Ini"});
}

// Values that would come back changed if they were written as they stand, next to some that need
// no special care. The file's bytes do not matter here, only that reading gives what was written.
void tst_IniFile::roundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("command with a switch") << "gimp -n";
    QTest::newRow("leading blanks") << "  gimp";
    QTest::newRow("trailing blanks") << "gimp \t";
    QTest::newRow("enclosing double quotes") << "\"/opt/my editor\"";
    QTest::newRow("enclosing single quotes") << "'x'";
    QTest::newRow("lone quote") << "\"";
    QTest::newRow("quotes inside") << "\"/opt/my editor\" -x \"a b\"";
    QTest::newRow("empty") << "";
    QTest::newRow("equals sign") << "x=y";
    // The semicolon comes after the equals sign, not at the start of the line, so it makes no
    // comment.
    QTest::newRow("like a comment") << "; not a comment";
    QTest::newRow("like a section") << "[Other]";
    QTest::newRow("non-ASCII") << "/opt/Bildbearbeitung/größe";
    QTest::newRow("long") << QString(600, QLatin1Char('x'));
    QTest::newRow("byte-order mark in front") << QString(QChar(0xFEFF)) + "gimp";
}

void tst_IniFile::roundTrip()
{
    QFETCH(QString, value);
    Sandbox box;
    // The other section has a key of the same name. It must neither be read for Editor nor be
    // changed by the writes.
    const IniFile ini(box.File(QStringLiteral("vistaro.Ini"), "[Other]\nName=other\n"));
    ini.WriteString(QStringLiteral("Editor"), QStringLiteral("Name"), value);
    QCOMPARE(ini.ReadString(QStringLiteral("Editor"), QStringLiteral("Name"), Default), value);
    // Written again over itself, it still reads back.
    ini.WriteString(QStringLiteral("Editor"), QStringLiteral("Name"), value);
    // The first write had to add the section and the key, the second finds both and replaces a
    // value that may stand in quotes.
    QCOMPARE(ini.ReadString(QStringLiteral("Editor"), QStringLiteral("Name"), Default), value);
    QCOMPARE(ini.ReadString(QStringLiteral("Other"), QStringLiteral("Name"), Default), "other");
}

// Each of these writes has to be refused. With kind "file" the settings file itself could be
// written, and the section, the key or the value is what cannot be stored and read back.
void tst_IniFile::failedWrite_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const auto row = [](const char *name, const char *kind, const QString &section,
                        const QString &key, const QString &value) {
        QTest::newRow(name) << kind << section << key << value;
    };
    const QString bom(QChar(0xFEFF));
    row("folder that is a regular file", "file as folder", "Editor", "Name", "gimp");
    row("settings file that is a folder", "folder", "Editor", "Name", "gimp");
    row("settings file that is a FIFO", "fifo", "Editor", "Name", "gimp");
    // Only the first MaxBytes are read, so rewriting the file from them would lose the rest.
    row("settings file too large to keep whole", "large", "Editor", "Name", "gimp");
    // Written as it is, the second line would become a key of its own, Name=other.
    row("value with a line break", "file", "Editor", "Name", "gimp\nName=other");
    row("key that would be a comment", "file", "Editor", ";Name", "gimp");
    row("key that would be a hash comment", "file", "Editor", "#Name", "gimp");
    row("key that would be a section", "file", "Editor", "[Name", "gimp");
    row("key that would be a whole section", "file", "Editor", "[Name]", "gimp");
    // The line would be "Na=me=gimp", which reads back as the key Na with the value "me=gimp".
    row("key with an equals sign", "file", "Editor", "Na=me", "gimp");
    // Blanks around a key are dropped on reading, so a key stored with one would not be found
    // again under that name.
    row("key with outer blanks", "file", "Editor", " Name", "gimp");
    row("empty key", "file", "Editor", "", "gimp");
    // Decoding drops a byte-order mark at the start of a name.
    row("key beginning with a byte-order mark", "file", "Editor", bom + "Name", "gimp");
    row("section beginning with a byte-order mark", "file", bom + "Editor", "Name", "gimp");
    row("section with a closing bracket", "file", "Edi]tor", "Name", "gimp");
    row("section with outer blanks", "file", "Editor ", "Name", "gimp");
    // A carriage return alone ends a line too, as the CR row of read_data() shows.
    row("section with a line break", "file", "Editor\r", "Name", "gimp");
}

void tst_IniFile::failedWrite()
{
    QFETCH(QString, kind);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    Sandbox box;
    QString path = box.PathOf(QStringLiteral("vistaro.Ini"));
    QByteArray before;
    // A regular file stands where the path needs a folder, so nothing can be made below it, not
    // even by root.
    if (kind == "file as folder") {
        box.File(QStringLiteral("bin"), "a program");
        path = box.PathOf(QStringLiteral("bin/vistaro.Ini"));
    } else if (kind == "folder") {
        MakeEntries(box, {QStringLiteral("vistaro.Ini/")});
    } else if (kind == "fifo") {
        MakeEntries(box, {QStringLiteral("vistaro.Ini|")});
    } else {
        before = "[Editor]\nName=old\n";
        // 18 bytes of settings and MaxBytes more, which puts the file just over the limit.
        if (kind == "large")
            before += QByteArray(IniFile::MaxBytes, ';');
        box.File(QStringLiteral("vistaro.Ini"), before);
    }

    try {
        IniFile(path).WriteString(section, key, value);
        // Reached only when WriteString() does not throw. QFAIL then leaves the function, so the
        // checks below run only after a refused write.
        QFAIL("the write went through");
    } catch (const Exception &e) {
        // The message is the same for every row: it names the path, not the cause.
        QCOMPARE(e.Message(), QStringLiteral("Unable to write to ") + path);
    }
    // Whatever stood there is left as it was.
    const QFileInfo info(path);
    // For "file as folder" nothing more is checked: before is empty, and the path cannot exist.
    if (kind == "folder")
        QVERIFY(info.isDir());
    else if (kind == "fifo")
        QVERIFY(!info.isFile() && info.exists());
    else if (!before.isEmpty())
        QCOMPARE(ReadAll(path), before);
}

void tst_IniFile::writeThroughLink()
{
    Sandbox box;
    const QString target = box.File(QStringLiteral("real.Ini"), "[Editor]\nName=old\n");
    // This is mode 0640, which differs from the 0644 that a new file gets under the usual umask of
    // 022. A replacement that did not copy the mode would show.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    MakeEntries(box, {QStringLiteral("vistaro.Ini>real.Ini")});
    const QString link = box.PathOf(QStringLiteral("vistaro.Ini"));

    IniFile(link).WriteString(QStringLiteral("Editor"), QStringLiteral("Name"),
                              QStringLiteral("gimp"));
    // Renaming a new file over the link's own path would have left a regular file here and the old
    // content in real.Ini.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadAll(target), QByteArray("[Editor]\nName=gimp\n"));
    // The replacement keeps the file's permissions.
    struct stat st {
    };
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0640u);
}

void tst_IniFile::failedSync_data()
{
    QTest::addColumn<bool>("linked"); // written in place, else replaced

    QTest::newRow("a new file to replace it: never put in its place") << false;
    QTest::newRow("written in place: its old bytes put back") << true;
}

// As on a disk that cannot sync: the writer runs with every fsync failing.
void tst_IniFile::failedSync()
{
    QFETCH(bool, linked);
    Sandbox box;
    const QByteArray before = "; kept\n[Editor]\nName=PBrush.Exe\n";
    const QString path = box.File(QStringLiteral("vistaro.Ini"), before);
    // A second hard link makes the writer work in place, because a replacement would leave the
    // other name with the old content.
    if (linked)
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(box.PathOf(QStringLiteral("other.Ini"))).constData()),
                 0);

    // A library named in LD_PRELOAD is loaded only when a program starts, so the write needs a
    // process of its own. The test program keeps a working fsync.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VISTARO_FAILING_FSYNC));
    // Under the sanitizers, whose runtime is then not the first library.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":verify_asan_link_order=0"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VISTARO_INI_WRITE),
                  {path, QStringLiteral("Editor"), QStringLiteral("Name"), QStringLiteral("gimp")});
    QVERIFY(process.waitForFinished());
    // The whole error output is compared: the message stands alone, without a line ending.
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("Unable to write to ") + path);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(ReadAll(path), before);
    // Listed in the order entryList() sorts by, which puts other.Ini before vistaro.Ini.
    QStringList left{QStringLiteral("vistaro.Ini")};
    if (linked)
        left.prepend(QStringLiteral("other.Ini"));
    // Hidden files are listed too, so a temporary file left behind by the failed write would show
    // even if its name began with a dot.
    QCOMPARE(QDir(box.Path()).entryList(QDir::Files | QDir::Hidden), left);
}

// Pages left free on the small disk, besides a number of them.
enum Room : int { Plenty = -1, Full = 0, OnePage = 1 };

// The outcome follows from counting pages. A replacement needs room for the whole new file while
// the old one still exists; a write in place needs room only for what it adds.
void tst_IniFile::writeOnSmallDisk_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("written");

    // Longer by 9 bytes: a file that fills its last page needs one more, and a new file beside
    // the old one needs as many pages as the old one and maybe one more.
    const QString longer = QStringLiteral("gimp --new-instance");
    // fileWritable comes last here, unlike in the columns, so that it can default to true; only
    // one row sets it to false.
    const auto row = [&](const char *name, int size, bool folderWritable, bool linked, Room room,
                         const QString &value, bool written, bool fileWritable = true) {
        QTest::newRow(name) << size << folderWritable << linked << fileWritable << int(room)
                            << value << written;
    };
    // A new file beside the old one cannot be made on a full disk, nor, on a disk that fills up
    // while it is written, when it takes more than the one page left; in place, a file grows
    // into the rest of its last page, then into free pages.
    row("30 B, writable folder, full disk", 30, true, false, Full, longer, false);
    // The new file has 39 bytes and fits into the one free page.
    row("30 B, writable folder, disk filling up", 30, true, false, OnePage, longer, true);
    row("30 B, read-only folder, full disk", 30, false, false, Full, longer, true);
    row("30 B, read-only folder, disk filling up", 30, false, false, OnePage, longer, true);
    row("4 KiB, writable folder, full disk", 4096, true, false, Full, longer, false);
    // The new file has 4105 bytes and needs two pages where one is free. The writer may not fall
    // back to writing in place, although that would fit.
    row("4 KiB, writable folder, disk filling up", 4096, true, false, OnePage, longer, false);
    row("4 KiB, read-only folder, full disk", 4096, false, false, Full, longer, false);
    // In place, the 9 bytes beyond the first page go into the one page that is free.
    row("4 KiB, read-only folder, disk filling up", 4096, false, false, OnePage, longer, true);
    row("16 KiB, writable folder, full disk", 16384, true, false, Full, longer, false);
    row("16 KiB, writable folder, disk filling up", 16384, true, false, OnePage, longer, false);
    row("16 KiB, read-only folder, full disk", 16384, false, false, Full, longer, false);
    row("16 KiB, read-only folder, disk filling up", 16384, false, false, OnePage, longer, true);
    row("40 KiB, writable folder, full disk", 40960, true, false, Full, longer, false);
    row("40 KiB, writable folder, disk filling up", 40960, true, false, OnePage, longer, false);
    row("40 KiB, read-only folder, full disk", 40960, false, false, Full, longer, false);
    // The file grows from 40960 to 40969 bytes, from ten pages to eleven, and takes the only free
    // one.
    row("40 KiB, read-only folder, disk filling up", 40960, false, false, OnePage, longer, true);

    row("writable folder: replaced", 20480, true, false, Plenty, longer, true);
    row("read-only folder: written in place", 20480, false, false, Plenty, longer, true);
    // "ed" is 8 bytes shorter than PBrush.Exe, so 20480 bytes become 20472. Bytes of the old end
    // left behind would show in the comparison.
    row("read-only folder: a shorter value shortens the file", 20480, false, false, Plenty, "ed",
        true);
    // A file that gets shorter needs no new page, so a full disk does not stop it.
    row("read-only folder, full disk: a shorter value is still written", 20480, false, false, Full,
        "ed", true);
    row("read-only folder, full disk: a longer value fails and loses no byte", 20480, false, false,
        Full, longer, false);

    // Renaming over a file asks only for rights on the folder, so a replacement would succeed
    // here. The file's own mode has to be respected all the same.
    row("writable folder: a read-only file is kept", 20480, true, false, Plenty, longer, false,
        false);

    // Every name of the file sees the new content: it is written in place.
    row("two links: written in place", 4096, true, true, Plenty, longer, true);
    // The folder is writable, but the second name calls for writing in place. 39 bytes still fit
    // into the page the file already has.
    row("two links, full disk: written in place within the last page", 30, true, true, Full, longer,
        true);
    row("two links, full disk: a longer file fails and loses no byte", 4096, true, true, Full,
        longer, false);
}

// The write runs as user nobody, so that a folder can be closed to it: root may write anywhere.
void tst_IniFile::writeOnSmallDisk()
{
    QFETCH(int, size);
    QFETCH(bool, folderWritable);
    QFETCH(bool, linked);
    QFETCH(bool, fileWritable);
    QFETCH(int, room);
    QFETCH(QString, value);
    QFETCH(bool, written);

    Sandbox box;
    // Declared after the Sandbox, so it is destroyed first and the disk is unmounted while its
    // mount point still exists.
    const WriterAsNobody writer(box);
    if (!writer.Skip().isEmpty())
        QSKIP(qPrintable(writer.Skip()));

    const QByteArray before = SettingsOfSize(size);
    const QString folder = box.PathOf(QStringLiteral("disk/bin"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = box.File(QStringLiteral("disk/bin/vistaro.Ini"), before);
    const QByteArray name = QFile::encodeName(path);
    // The file belongs to the writer in every row, so what it may do depends on the file's mode
    // and on the folder.
    QCOMPARE(::chown(name.constData(), Nobody, Nobody), 0);
    if (!fileWritable)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
    // Stands on the same disk, as a hard link must, but outside bin, so the folder listing at the
    // end does not include it.
    const QString link = box.PathOf(QStringLiteral("disk/link.Ini"));
    if (linked)
        QCOMPARE(::link(name.constData(), QFile::encodeName(link).constData()), 0);
    // Otherwise the folder stays root's, and the writer can make no file in it.
    if (folderWritable)
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), Nobody, Nobody), 0);
    const struct stat old = StatOf(path);
    // Filled last, because the folder, the file and the link need room themselves. The filler lies
    // at the top of the disk, outside bin.
    if (room != Plenty)
        writer.Disk().Fill(room);

    const QString error = writer.Write(path, value);
    QByteArray after = before;
    if (written) {
        QCOMPARE(error, QString());
        // The expected text comes from the old one by changing the value alone, so every other
        // byte, down to the last section, has to be the same.
        after.replace("Name=PBrush.Exe", "Name=" + value.toUtf8());
    } else {
        QCOMPARE(error, QStringLiteral("Unable to write to ") + path);
    }
    QCOMPARE(ReadAll(path), after);
    if (linked)
        QCOMPARE(ReadAll(link), after);
    // Replaced where a file can be made beside it and no other name shares it, else in place.
    QCOMPARE(StatOf(path).st_ino == old.st_ino, !(written && folderWritable && !linked));
    // Covers failed writes as well: a new file that was begun beside the old one must be gone.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"vistaro.Ini"});
}

// Every row expects the write to succeed. They differ in whether a new file may take the old one's
// place without changing its owner, group or mode.
void tst_IniFile::keepsOwnerAndPlace_data()
{
    QTest::addColumn<bool>("othersFile"); // else the writer's own
    // In a folder with the sticky bit a user can rename or remove only files of its own, unless
    // the folder is its own.
    QTest::addColumn<bool>("sticky");     // a folder like /tmp, else the writer's own
    QTest::addColumn<bool>("mayChown");   // the writer may give files away
    QTest::addColumn<bool>("mounted");    // the file is a mount point of its own
    QTest::addColumn<bool>("replaced");   // else written in place

    const auto row = [](const char *name, bool othersFile, bool sticky, bool mayChown, bool mounted,
                        bool replaced) {
        QTest::newRow(name) << othersFile << sticky << mayChown << mounted << replaced;
    };
    // The file is group-writable, of a group that the writer is in but that is not its own.
    row("own file: replaced, group and mode kept", false, false, false, false, true);
    // The sticky bit does not stand in the way here, since both the old file and the new one
    // belong to the writer.
    row("own file in a sticky folder: replaced", false, true, false, false, true);
    // The folder is the writer's, so it could rename a new file over the old one. That file would
    // belong to the writer, though, and it has no right to give it away.
    row("another user's file: written in place, not given to the writer", true, false, false, false,
        false);
    row("another user's file in a sticky folder: written in place", true, true, false, false,
        false);
    // It gives a new file the owner, then may not set its mode, nor remove it from the folder
    // until it takes it back.
    row("another user's file in a sticky folder, a writer that may give files away", true, true,
        true, false, false);
    // A file bound over itself, as a container is given one: no rename replaces it.
    row("own file that is a mount point: written in place", false, false, false, true, false);
}

void tst_IniFile::keepsOwnerAndPlace()
{
    QFETCH(bool, othersFile);
    QFETCH(bool, sticky);
    QFETCH(bool, mayChown);
    QFETCH(bool, mounted);
    QFETCH(bool, replaced);

    Sandbox box;
    const WriterAsNobody writer(box);
    if (!writer.Skip().isEmpty())
        QSKIP(qPrintable(writer.Skip()));

    const QString folder = box.PathOf(QStringLiteral("disk/bin"));
    QVERIFY(QDir().mkdir(folder));
    const QByteArray folderName = QFile::encodeName(folder);
    // The sticky folder stays root's and is open to all users; the other one is given to the
    // writer.
    if (sticky)
        QCOMPARE(::chmod(folderName.constData(), 01777), 0);
    else
        QCOMPARE(::chown(folderName.constData(), Nobody, Nobody), 0);
    const QByteArray before = "; kept\n[Editor]\nName=PBrush.Exe\n";
    const QString path = box.File(QStringLiteral("disk/bin/vistaro.Ini"), before);
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chown(name.constData(), othersFile ? OtherUser : Nobody, SharedGroup), 0);
    // Write permission for the group is what lets the writer into another user's file, through its
    // membership in SharedGroup.
    QCOMPARE(::chmod(name.constData(), 0664), 0);
    // A bind mount of the file on its own path. The content and the inode stay the same, but
    // rename() refuses to replace a mount point.
    if (mounted)
        QCOMPARE(::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr), 0);
    // Runs on every way out, also when a QCOMPARE returns early. As it is declared after the
    // writer, it unmounts the file before the disk goes.
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(name.constData(), MNT_DETACH);
    });
    const struct stat old = StatOf(path);

    // The writer's main group remains 65534, so a file it makes starts out with that group. It can
    // pass the file to SharedGroup only because it belongs to that group too.
    QStringList options{QStringLiteral("--groups=%1").arg(SharedGroup)};
    // Changing from root to another user drops the capabilities. Being inheritable and ambient,
    // chown is kept through the start of an ordinary program, and ambient requires inheritable.
    if (mayChown)
        options << QStringLiteral("--inh-caps=+chown") << QStringLiteral("--ambient-caps=+chown");
    QCOMPARE(writer.Write(path, QStringLiteral("gimp"), options), QString());

    QCOMPARE(ReadAll(path), QByteArray("; kept\n[Editor]\nName=gimp\n"));
    const struct stat now = StatOf(path);
    // Checked in both directions: a row with replaced false also fails if a new file took the
    // place of the old one, even with the right content.
    QCOMPARE(now.st_ino != old.st_ino, replaced);
    QCOMPARE(now.st_uid, old.st_uid);
    QCOMPARE(now.st_gid, old.st_gid);
    // The whole mode is compared, the file type along with the permission bits.
    QCOMPARE(now.st_mode, old.st_mode);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"vistaro.Ini"});
}

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_inifile.moc"
