// The start-up benchmark's reference: the least a Qt program does to put a main window on the screen. It
// prints "shown <CLOCK_MONOTONIC in ns>" once its maximised main window has been presented, and ends.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

#include <unistd.h>

#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Viewer");
    window.menuBar()->addMenu("&File");
    window.setCentralWidget(new QLabel("main window"));
    window.statusBar()->showMessage("Ready");
    window.showMaximized();
    QCoreApplication::processEvents();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("shown %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    _exit(0);
}
