// VIEWER.EXE: the viewer's application object and the program's entry.
#include <string>

#include "viewer/app/CViewerApp.h"

CViewerApp theApp;

int main(int argc, char** argv) {
    std::string commandLine = CViewerApp::CommandLineOf(argc, argv);
    return AfxWinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
}
