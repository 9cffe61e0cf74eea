// The desktop program's start and end. The entry runs the program body under ACE's main wrapper:
// ACE is initialised before the body and finalised after it, so the settings store can use ACE
// while the main dialog is built and destroyed.
#include "DebugReport.h"
#include "ui/BarcodeFonts.h"
#include "ui/ClipboardBridge.h"
#include "ui/DialogFont.h"
#include "ui/MainDialog.h"

#include <ace/Init_ACE.h>

#include <QtWidgets/QApplication>

namespace {

// The base of the main wrapper: its life is ACE's initialised span.
class ACE_Main_Base {
public:
    ACE_Main_Base() { ACE::init(); }
    virtual ~ACE_Main_Base() { ACE::fini(); }
    ACE_Main_Base(const ACE_Main_Base&) = delete;
    ACE_Main_Base& operator=(const ACE_Main_Base&) = delete;
    int run(int argc, char* argv[]) { return run_i(argc, argv); }
    virtual int run_i(int argc, char* argv[]) = 0;
};

int ProgramBody(int argc, char* argv[]) {
    InstallLengthUnitsDebugReport();
    ACE::init();
    int result = 0;
    {
        QApplication application(argc, argv);
        InstallDialogFont();
        RegisterBarcodeFonts();
        InstallClipboardBridge();
        {
            MainDialog dialog;
            dialog.show();
            result = application.exec();
            ACE::fini();
        }
        RemoveClipboardBridge();
    }
    return result;
}

class ACE_Main : public ACE_Main_Base {
public:
    int run_i(int argc, char* argv[]) override { return ProgramBody(argc, argv); }
};

} // namespace

int main(int argc, char* argv[]) {
    ACE_Main program;
    return program.run(argc, argv);
}
