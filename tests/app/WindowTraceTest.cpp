// The window trace that the clinic rows and the session-end test load into the main program
// (tests/app/plugin/WindowTrace.cpp) watches every window without ever ending the program it
// watches: a file dialog that goes while its completer list shows (the list hides in the middle of
// its destruction) is traced, and the program goes on.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/QtPath.h"
#include "tests/support/TestEnv.h"

TEST(WindowTrace, AFileDialogThatGoesWhileItsCompleterListShowsLeavesTheProgramRunning)
{
    const std::string ordner = testenv::FreshDir("trace");
    const std::string spur = ordner + "/windows";
    ASSERT_EQ(setenv("VELMORIN_WINDOW_TRACE", spur.c_str(), 1), 0);
    // The trace of this program, if any (it filters the application's events).
    const auto spuren = [] {
        std::vector<QObject*> gefunden;
        for (QObject* kind : QCoreApplication::instance()->children())
            if (std::string(typeid(*kind).name()).find("WindowTrace") != std::string::npos)
                gefunden.push_back(kind);
        return gefunden;
    };
    // Loaded into a running application, the trace watches from now on; loaded already (the test
    // run once more in this program), it is installed anew.
    void* bibliothek = dlopen(WINDOW_TRACE_LIBRARY, RTLD_NOW);
    ASSERT_NE(bibliothek, nullptr) << dlerror();
    if (spuren().empty()) {
        auto* installieren = reinterpret_cast<void (*)()>(dlsym(bibliothek, "VelmorinWindowTraceInstall"));
        ASSERT_NE(installieren, nullptr) << dlerror();
        installieren();
    }
    unsetenv("VELMORIN_WINDOW_TRACE");
    ASSERT_EQ(spuren().size(), 1u);

    {
        QMainWindow hauptfenster;
        hauptfenster.setWindowTitle("Main");
        hauptfenster.show();
        auto* dialog = new QFileDialog(&hauptfenster, "Open");
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setDirectory(platform::QtPath(ordner));
        for (const char* name : {"alpha.phf", "beta.phf"})
            std::ofstream(ordner + "/" + name) << "";
        dialog->show();
        QTest::qWait(200);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        ASSERT_NE(name->completer(), nullptr);
        name->setText("a");
        name->completer()->complete();
        ASSERT_TRUE(QTest::qWaitFor([&] { return name->completer()->popup()->isVisible(); }, 5000));
        delete dialog;
        QTest::qWait(200);
        std::ifstream gelesen(spur);
        const std::string fenster((std::istreambuf_iterator<char>(gelesen)), {});
        EXPECT_NE(fenster.find("QMainWindow\tMain"), std::string::npos) << fenster;
        EXPECT_EQ(fenster.find("Open"), std::string::npos) << "the dialog that went is still traced:\n"
                                                           << fenster;
    }
    // The trace goes with its object (it filters the application's events); the library stays
    // loaded.
    for (QObject* spur : spuren())
        delete spur;
}
