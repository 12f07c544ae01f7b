#pragma once
// Every window test runs with an application object, the scripted dialog service and one plain
// window to place controls on.

#include "Forms.h"
#include "ScriptedDialogs.h"
#include "VclTesting.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

class VclTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TApplication>();
        form = new TForm(app.get());
        form->SetName("TestForm");
        form->SetClientWidth(400);
        form->SetClientHeight(300);
    }
    void TearDown() override {
        const bool terminated = app->Terminated();
        app.reset();
        QCoreApplication::processEvents();
        // A run ended outside the message loop leaves Qt's loops told to quit; one short run of
        // the loop clears that for the next test.
        if (terminated) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QApplication::exec();
        }
    }
    // Shows the window and gives it the keyboard, as a click on it would.
    void Activate() { ASSERT_TRUE(VclTesting::Activate(form)); }

    ScriptedDialogs dialogs;
    std::unique_ptr<TApplication> app;
    TForm* form = nullptr;
};
