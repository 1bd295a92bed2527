// One libFuzzer program per target, named by VISTARO_FUZZ_TARGET: fuzz/Targets.h holds them.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>

#include "fuzz/Targets.h"

namespace {
const FuzzTarget *Target = FindFuzzTarget(VISTARO_FUZZ_TARGET);
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***argv)
{
    if (!Target) {
        std::fprintf(stderr, "no fuzz target named %s\n", VISTARO_FUZZ_TARGET);
        std::exit(2);
    }
    // The warnings Qt gives for damaged files would bury the fuzzer's own output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static int qtArgc = 3;
    static char platform[] = "-platform", minimal[] = "minimal";
    static char *qtArgv[] = {(*argv)[0], platform, minimal, nullptr};
    static QGuiApplication app(qtArgc, qtArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString fault = Target->run(QByteArrayView(data, qsizetype(size)));
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", Target->name, qPrintable(fault));
        std::abort();
    }
    return 0;
}
