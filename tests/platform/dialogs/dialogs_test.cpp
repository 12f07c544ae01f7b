/*
 * Runs the dialog service through ScriptedDialogs. While a ScriptedDialogs object is alive,
 * Dialogs() returns it, and it hands the previous service back when it is destroyed. Answers are
 * queued before the calls and used in order, and calls are recorded. A question with no queued
 * answer throws Unexpected instead of returning some value.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

TEST(ScriptedDialogs, RecordsMessagesAndAnswersQuestionsInOrder) {
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerInput(std::string("ana#secreto"));
    dialogs.AnswerInput(std::nullopt);

    ShowMessage("Listo");
    EXPECT_EQ(Dialogs().MessageBox("Q Facturas", "¿Continuar?", MsgIcon::Question, MsgButtons::YesNo),
              ModalResult::Yes);
    std::string value;
    EXPECT_TRUE(Dialogs().InputBox("Seguridad Q", "Clave", value, true));
    EXPECT_EQ(value, "ana#secreto");
    // The queued nullopt is what makes this second InputBox return false.
    EXPECT_FALSE(Dialogs().InputBox("Seguridad Q", "Clave", value, true));

    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[0].caption, ApplicationTitle());
    EXPECT_EQ(dialogs.Messages()[1].icon, MsgIcon::Question);
    // Calls() holds the dialogs in the order they were shown: ShowMessage at 0, MessageBox at 1,
    // then the first InputBox at 2, which was asked with password set.
    EXPECT_TRUE(dialogs.Calls()[2].password);
    EXPECT_TRUE(dialogs.AllAnswered());
}

TEST(ScriptedDialogs, UnansweredQuestionFailsLoudly) {
    ScriptedDialogs dialogs;
    EXPECT_THROW(Dialogs().MessageBox("c", "t", MsgIcon::Question, MsgButtons::YesNo),
                 ScriptedDialogs::Unexpected);
    std::string path;
    EXPECT_THROW(Dialogs().OpenFile({}, path), ScriptedDialogs::Unexpected);
}

TEST(ScriptedDialogs, RestoresThePreviousServiceWhenDone) {
    DialogService* outer = &Dialogs();
    {
        ScriptedDialogs inner;
        EXPECT_EQ(&Dialogs(), &inner);
    }
    EXPECT_EQ(&Dialogs(), outer);
}
