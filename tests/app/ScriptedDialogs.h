/*
 * Stands in for the modal dialogs so that tests run without anyone to answer them. Each override
 * first records what was asked in shown, then takes the front entry of its queue, or a fixed
 * default when that queue is empty. A test therefore fills the queues in the order the questions
 * will come, triggers the action and inspects shown afterwards. Entries nobody asks for simply
 * stay queued.
 */
#pragma once

#include "app/Dialogs.h"

#include <QDialog>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// Records every modal exchange and answers from queues the test fills.
class ScriptedDialogs : public Dialogs {
public:
    // Filled by position in every override, so a new field belongs at the end, or all the
    // initialisers must change with it. Fields a kind of dialog does not have stay empty.
    struct Shown {
        QString kind; // "message", "error", "aboutQt", "open", "save", "modal", "popup"
        QWidget* owner = nullptr;
        QString text;
        QString caption;
        // Carries the caller's choice for Message alone; the other kinds record Ok.
        Buttons buttons = Buttons::Ok;
        QString filter;
        QString proposedName;
        QString defaultSuffix;
        QStringList choices;
        QString folder; // where a file dialog opened
    };

    std::vector<Shown> shown;
    std::deque<bool> answers;          // for Message; OK when empty
    std::deque<QString> choices;       // for Choose, by caption; the last (cancel) when empty
    std::deque<QString> files;         // for OpenFile and SaveFile; cancel when empty
    // For OpenFiles; when empty it takes one name from files.
    std::deque<QStringList> fileLists;
    std::deque<std::function<int(QDialog&)>> modal; // for ExecModal; accept when empty
    std::deque<std::function<QAction*(QMenu&)>> popups; // for Popup; nothing chosen when empty

    bool Message(QWidget* owner, const QString& text, const QString& caption,
                 Buttons buttons) override {
        shown.push_back(
            {QStringLiteral("message"), owner, text, caption, buttons, {}, {}, {}, {}, {}});
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    int Choose(QWidget* owner, const QString& text, const QString& caption,
               const QStringList& offered) override {
        // Recorded under the kind "choice", with the offered captions in choices.
        shown.push_back(
            {QStringLiteral("choice"), owner, text, caption, Buttons::Ok, {}, {}, {}, offered, {}});
        if (choices.empty())
            return int(offered.size()) - 1;
        // Captions are turned into the index the caller expects: with "Save", "Discard", "Cancel"
        // offered, a queued "Discard" returns 1 and an empty queue 2.
        const qsizetype chosen = offered.indexOf(choices.front());
        choices.pop_front();
        // Marks the test as failed but does not stop it, so the line below still needs an index to
        // return and falls back to the last button.
        EXPECT_GE(chosen, 0) << "no such button";
        return int(chosen < 0 ? offered.size() - 1 : chosen);
    }
    void ErrorBox(QWidget* owner, const QString& text) override {
        shown.push_back(
            {QStringLiteral("error"), owner, text, {}, Buttons::Ok, {}, {}, {}, {}, {}});
    }
    void AboutQt(QWidget* owner, const QString& caption) override {
        shown.push_back(
            {QStringLiteral("aboutQt"), owner, {}, caption, Buttons::Ok, {}, {}, {}, {}, {}});
    }
    QString AskOpenFile(QWidget* owner, const QString& filter, const QString& folder) override {
        shown.push_back(
            {QStringLiteral("open"), owner, {}, {}, Buttons::Ok, filter, {}, {}, {}, folder});
        return NextFile();
    }
    QStringList AskOpenFiles(QWidget* owner, const QString& filter,
                             const QString& folder) override {
        shown.push_back(
            {QStringLiteral("open"), owner, {}, {}, Buttons::Ok, filter, {}, {}, {}, folder});
        if (fileLists.empty()) {
            const QString one = NextFile();
            // A cancelled choice must give an empty list, not a list holding one empty name.
            return one.isEmpty() ? QStringList() : QStringList{one};
        }
        QStringList chosen = fileLists.front();
        fileLists.pop_front();
        return chosen;
    }
    QString AskSaveFile(QWidget* owner, const QString& filter, const QString& proposedName,
                        const QString& defaultSuffix, const QString& folder) override {
        shown.push_back({QStringLiteral("save"), owner, {}, {}, Buttons::Ok, filter, proposedName,
                         defaultSuffix, {}, folder});
        return NextFile();
    }
    int ExecModal(QDialog& dialog) override {
        shown.push_back({QStringLiteral("modal"), dialog.parentWidget(), {}, dialog.windowTitle(),
                         Buttons::Ok, {}, {}, {}, {}, {}});
        // The dialog is never run here: the caller gets Accepted, but accept() is not called on
        // the dialog itself.
        if (modal.empty())
            return QDialog::Accepted;
        // Taken off the queue before it is called, because the function may lead to another modal
        // dialog, which then finds its own entry at the front.
        auto f = std::move(modal.front());
        modal.pop_front();
        return f(dialog);
    }
    // The position is ignored. The queued function gets the menu itself and returns the action to
    // be taken as chosen.
    QAction* Popup(QMenu& menu, const QPoint&) override {
        shown.push_back({QStringLiteral("popup"), menu.parentWidget(), {}, menu.title(),
                         Buttons::Ok, {}, {}, {}, {}, {}});
        if (popups.empty())
            return nullptr;
        auto f = std::move(popups.front());
        popups.pop_front();
        return f(menu);
    }

private:
    // Shared by the open and save questions, which draw on one queue in the order they are asked.
    // A queued empty name acts like an empty queue: cancel.
    QString NextFile() {
        if (files.empty())
            return {};
        QString f = files.front();
        files.pop_front();
        return f;
    }
};
