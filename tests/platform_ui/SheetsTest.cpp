/*
 * Tests sheets and alerts with two presenters. The scripted one shows nothing: it takes answers
 * from a list, or keeps a sheet waiting until the test answers it. The widget one puts up real
 * dialogs, one at a time for a window. Alert, beginSheet and endSheet are given no presenter; they
 * find the one that a UiServicesScope has put in place, so the scope must exist before a sheet
 * begins. Completions append to a local list, which shows how often, in what order and with what
 * response sheets ended.
 */
#include "platform/ui/Sheets.h"
#include "platform/ui/UiServices.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace platform;
using namespace platform::ui;

namespace {

// Responses follow the order of adding, Delete 1000 and Cancel 1001, so the tests depend on this
// order. The checks are EXPECTs because a gtest ASSERT cannot be used in a function that returns a
// value.
Alert deleteAlert()
{
    Alert alert;
    alert.setMessageText(QStringLiteral("Delete Canvas?"));
    alert.setInformativeText(QStringLiteral("Are you sure?"));
    EXPECT_EQ(alert.addButtonWithTitle(QStringLiteral("Delete")), ModalResponseCode::AlertFirstButton);
    EXPECT_EQ(alert.addButtonWithTitle(QStringLiteral("Cancel")), ModalResponseCode::AlertSecondButton);
    return alert;
}

} // namespace

TEST(Sheets, AlertSheetsCompleteWithTheScriptedAnswer)
{
    auto presenter = std::make_shared<ScriptedSheetPresenter>();
    UiServicesScope scope(UiServices{presenter, nullptr, nullptr});
    QWidget window;
    // Answers are used up in the order given. The second button comes first, so the expected 1001,
    // 1000 cannot be mistaken for the order of the buttons.
    presenter->scriptResponses({ModalResponseCode::AlertSecondButton, ModalResponseCode::AlertFirstButton});

    std::vector<ModalResponse> answers;
    Alert alert = deleteAlert();
    // No events are processed before the answers are checked, so a scripted completion has run by
    // the time this call returns. The same alert can be begun again.
    alert.beginSheetModalForWindow(&window, [&](ModalResponse r) { answers.push_back(r); });
    alert.beginSheetModalForWindow(&window, [&](ModalResponse r) { answers.push_back(r); });
    EXPECT_EQ(answers, (std::vector<ModalResponse>{1001, 1000}));
    ASSERT_EQ(presenter->requests().size(), 2u);
    EXPECT_EQ(presenter->requests()[0].messageText, QStringLiteral("Delete Canvas?"));
    EXPECT_EQ(presenter->requests()[0].buttonTitles, (QStringList{"Delete", "Cancel"}));
    EXPECT_EQ(presenter->requests()[0].window, &window);
}

TEST(Sheets, UnscriptedSheetsWaitForTheTestsAnswer)
{
    auto presenter = std::make_shared<ScriptedSheetPresenter>();
    UiServicesScope scope(UiServices{presenter, nullptr, nullptr});
    QWidget window, sheet;
    std::vector<ModalResponse> answers;
    // The alert is a temporary, gone at the end of this statement, while its sheet goes on
    // waiting; the answer must still arrive.
    deleteAlert().beginSheetModalForWindow(&window, [&](ModalResponse r) { answers.push_back(r); });
    // The factor 10 marks this completion: OK is 1 and gives 10, while the alert's answer stays at
    // 1000.
    beginSheet(&sheet, &window, [&](ModalResponse r) { answers.push_back(r * 10); });
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(presenter->waitingCount(), 2);
    EXPECT_EQ(presenter->attachedSheet(&window), &sheet);

    // This answer goes to the alert, which was begun first; the other sheet is ended by name.
    EXPECT_TRUE(presenter->respond(ModalResponseCode::AlertFirstButton));
    endSheet(&sheet, ModalResponseCode::OK);
    EXPECT_EQ(answers, (std::vector<ModalResponse>{1000, 10}));
    EXPECT_FALSE(presenter->respond(ModalResponseCode::OK)) << "nothing left to answer";
}

TEST(Sheets, ModalAlertsWithoutAScriptedAnswerAbortInsteadOfHanging)
{
    auto presenter = std::make_shared<ScriptedSheetPresenter>();
    UiServicesScope scope(UiServices{presenter, nullptr, nullptr});
    Alert alert = deleteAlert();
    presenter->scriptResponses({ModalResponseCode::AlertSecondButton});
    EXPECT_EQ(alert.runModal(), ModalResponseCode::AlertSecondButton);
    // The unanswered alert is reported as a soft assertion.
    testsupport::ExpectSoftAssertions expected;
    // The one scripted answer is used up. Waiting for another would block the test run, so
    // runModal returns Abort and the presenter counts the alert.
    EXPECT_EQ(alert.runModal(), ModalResponseCode::Abort);
    EXPECT_EQ(presenter->unansweredModalCount(), 1);
}

TEST(Sheets, ButtonResponsesFollowTheirOrder)
{
    const Alert alert = deleteAlert();
    // The position decides, not the wording: the button titled Cancel gives 1001, while
    // ModalResponseCode::Cancel is what a title without a button gets.
    EXPECT_EQ(alert.responseForButtonTitle(QStringLiteral("Cancel")), ModalResponseCode::AlertSecondButton);
    EXPECT_EQ(alert.responseForButtonTitle(QStringLiteral("Other")), ModalResponseCode::Cancel);
}

// The real presenter: a message box, window-modal, answering through the completion.
TEST(Sheets, WidgetPresenterShowsAWindowModalBoxAndAnswersWithTheButtonPressed)
{
    auto presenter = std::make_shared<WidgetSheetPresenter>();
    UiServicesScope scope(UiServices{presenter, nullptr, nullptr});
    QWidget window;
    window.show();
    std::vector<ModalResponse> answers;
    deleteAlert().beginSheetModalForWindow(&window, [&](ModalResponse r) { answers.push_back(r); });
    // The cast tells a message box from another widget, and gives null if no sheet is up.
    auto* box = qobject_cast<QMessageBox*>(presenter->attachedSheet(&window));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), QStringLiteral("Delete Canvas?"));
    QPushButton* cancel = nullptr;
    for (QAbstractButton* b : box->buttons()) {
        // Found by its text, so the test does not depend on the order in which the box lists its
        // buttons.
        if (b->text() == QLatin1String("Cancel"))
            cancel = qobject_cast<QPushButton*>(b);
    }
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    // The box hides before it reports the button: once events have run, the
    // sheet has still ended once, with the button's response.
    QCoreApplication::processEvents();
    // The whole list is compared, so a second completion, one for hiding and one for the button,
    // would fail here.
    EXPECT_EQ(answers, (std::vector<ModalResponse>{ModalResponseCode::AlertSecondButton}));
    EXPECT_EQ(presenter->attachedSheet(&window), nullptr);
}

TEST(Sheets, ASecondSheetOfAWindowWaitsForTheFirst)
{
    auto presenter = std::make_shared<WidgetSheetPresenter>();
    UiServicesScope scope(UiServices{presenter, nullptr, nullptr});
    QWidget window;
    window.show();
    // Both dialogs are children of the window and are deleted with it, before the scope and the
    // presenter go.
    auto* first = new QDialog(&window);
    auto* second = new QDialog(&window);
    std::vector<int> ended;
    beginSheet(first, &window, [&](ModalResponse r) { ended.push_back(1); });
    beginSheet(second, &window, [&](ModalResponse r) { ended.push_back(2); });
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    // Ending the first sheet hides it and shows the waiting one within the call; no events are
    // processed in between.
    endSheet(first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(presenter->attachedSheet(&window), second);
    endSheet(second);
    EXPECT_EQ(ended, (std::vector<int>{1, 2}));
}

// A sheet put away by its own window, not through endSheet (Escape in a
// dialog, its close button), ends as Cancel; the window then shows the next
// sheet, and later ones, instead of waiting for it forever.
TEST(Sheets, ASheetItsWindowPutsAwayEndsAsCancelAndFreesTheWindow)
{
    // Three ways to put a dialog away without endSheet. QDialog::hide emits no finished signal, so
    // a presenter listening for that signal alone would miss the third.
    const std::vector<std::pair<const char*, std::function<void(QDialog&)>>> dismissals = {
        {"reject (Escape)", [](QDialog& d) { d.reject(); }},
        {"close button", [](QDialog& d) { d.close(); }},
        {"hide", [](QDialog& d) { d.hide(); }},
    };
    for (const auto& [name, dismiss] : dismissals) {
        SCOPED_TRACE(name);
        // A fresh presenter and window for each way, so that nothing carries over from the one
        // before.
        auto presenter = std::make_shared<WidgetSheetPresenter>();
        UiServicesScope scope(UiServices{presenter, nullptr, nullptr});
        QWidget window;
        window.show();
        auto* first = new QDialog(&window);
        auto* second = new QDialog(&window);
        // Pairs the number of a begin with its response, so the list shows which sheet ended and
        // how.
        std::vector<std::pair<int, ModalResponse>> ended;
        beginSheet(first, &window, [&](ModalResponse r) { ended.emplace_back(1, r); });
        beginSheet(second, &window, [&](ModalResponse r) { ended.emplace_back(2, r); });
        ASSERT_TRUE(first->isVisible());
        dismiss(*first);
        QCoreApplication::processEvents();
        // Just the first sheet has ended, and once; the second is up but has not been answered.
        EXPECT_EQ(ended, (std::vector<std::pair<int, ModalResponse>>{{1, ModalResponseCode::Cancel}}));
        EXPECT_TRUE(second->isVisible());
        EXPECT_EQ(presenter->attachedSheet(&window), second);
        endSheet(second, ModalResponseCode::OK);
        QCoreApplication::processEvents();
        // The same dialog comes back as a sheet again, and ends normally.
        beginSheet(first, &window, [&](ModalResponse r) { ended.emplace_back(3, r); });
        EXPECT_TRUE(first->isVisible());
        // The dialog was dismissed as sheet 1 earlier; that must not cut this round short, so it
        // ends with OK under number 3.
        endSheet(first, ModalResponseCode::OK);
        QCoreApplication::processEvents();
        // Three begins and three ends: a late second Cancel for the first sheet would show up as
        // an extra entry.
        EXPECT_EQ(ended, (std::vector<std::pair<int, ModalResponse>>{{1, ModalResponseCode::Cancel},
                                                                    {2, ModalResponseCode::OK},
                                                                    {3, ModalResponseCode::OK}}));
    }
}

// A sheet destroyed while it is up no longer holds its window's place.
TEST(Sheets, ASheetDestroyedWhileUpLetsTheNextOneShow)
{
    auto presenter = std::make_shared<WidgetSheetPresenter>();
    UiServicesScope scope(UiServices{presenter, nullptr, nullptr});
    QWidget window;
    window.show();
    auto* first = new QDialog(&window);
    // The completion may be empty, and the sheet's end must cope with having nothing to call.
    beginSheet(first, &window, {});
    // Neither endSheet nor a dismissal comes first, so the presenter has to notice the destruction
    // itself.
    delete first;
    QCoreApplication::processEvents();
    // Created after the deletion, this dialog may even get the first one's address; it must still
    // count as a new sheet and show at once.
    auto* second = new QDialog(&window);
    bool ended = false;
    beginSheet(second, &window, [&](ModalResponse) { ended = true; });
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(presenter->attachedSheet(&window), second);
    endSheet(second);
    EXPECT_TRUE(ended);
}
