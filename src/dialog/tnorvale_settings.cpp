#include "tnorvale.h"

#include "coalescedsave.h"
#include "entrykeeper.h"
#include "homefolder.h"
#include "pendingmessage.h"
#include "savemessages.h"
#include "systemend.h"

#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>

#include <limits>
#include <utility>

namespace {

// A loaded value as a number; text that is not one ("21,5", "abc", an
// empty value) is as unusable as a number out of range, not 0.
double Loaded_Number(const QVariant &value)
{
    bool number = false;
    const double loaded = value.toDouble(&number);
    return number ? loaded : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

void TNorvale::Open_Settings()
{
    // The settings live in ~/.Norvale and nowhere else. Where that folder
    // cannot be used, or the file is not a regular file, the settings
    // object reads from no file at all and the dialog starts on defaults.
    Settings_Location = Prepare_Settings_Place(Home_Folder());
    const bool readable = Settings_Location.State == Settings_Place::Usable;
    Settings_File = readable ? Open_Settings_File(Settings_Location.Path)
                             : new QSettings(QString(), QSettings::IniFormat);
}

void TNorvale::Load_Settings()
{
    Metric_Button->setChecked(Settings_File->value(QStringLiteral("Units_Metric"), true).toBool());
    if (!Metric_Button->isChecked())
        Imperial_Button->setChecked(true);

    for (int input = 0; input < Input_Count; ++input) {
        const Input_Field &field = Input_Table()[input];
        Inputs[input].Value =
            Loaded_Number(Settings_File->value(QLatin1String(field.Key), field.Default));
    }
}

void TNorvale::Check_Loaded_Values()
{
    // Each input is held to its table row's load range; the rows say which
    // rules are kept on purpose for the files users already have.
    for (int input = 0; input < Input_Count; ++input)
        Inputs[input].Value = Checked_Load(Input_Table()[input], Inputs[input].Value);
}

QVariantMap TNorvale::Current_Settings() const
{
    QVariantMap settings{{QStringLiteral("Units_Metric"), Metric_Button->isChecked()}};
    for (int input = 0; input < Input_Count; ++input)
        settings.insert(QLatin1String(Input_Table()[input].Key), Inputs[input].Value);
    return settings;
}

bool TNorvale::Prepare_Save(QVariantMap &now, QVariantMap &changed)
{
    // Only what this run entered or changed, so that a second window
    // saving later does not undo what the first one saved; a window with
    // nothing new writes nothing. An entry is written even where it equals
    // this window's last save: another window may have saved since.
    now = Current_Settings();
    changed = Changed_Settings(now, Loaded_Settings);
    for (const QString &key : std::as_const(Entered_Keys))
        changed.insert(key, now.value(key));
    if (changed.isEmpty() && Settings_Complete)
        return false;
    // Taken along by the save; given back if it fails.
    Saving_Keys = Entered_Keys;
    Entered_Keys.clear();
    return true;
}

void TNorvale::After_Save(const Save_Outcome &outcome, const QVariantMap &saved)
{
    if (outcome.Result == Save_Outcome::Saved) {
        Loaded_Settings = saved;
        Settings_Complete = true;
    } else {
        Entered_Keys.unite(Saving_Keys);
    }
    Saving_Keys.clear();
}

Save_Outcome TNorvale::Save_Changes()
{
    // A save still going on in the background stops where it can and ends
    // first: this one holds everything it would write, and comes after it.
    Save_Outcome earlier;
    if (Saving->Stop_And_Wait(earlier))
        After_Save(earlier, Saving_Now);
    Save_After = false;
    QVariantMap now;
    QVariantMap changed;
    if (!Prepare_Save(now, changed))
        return {Save_Outcome::Left_Alone, QString()};
    Save_Outcome outcome = Save_Settings(Settings_Location.Path, changed, now);
    After_Save(outcome, now);
    return outcome;
}

void TNorvale::Save_Now()
{
    // In the background, so that typing never waits for the disk. A save
    // asked for while one is going on follows it.
    if (Settings_Location.State != Settings_Place::Usable)
        return;
    if (Saving->Busy()) {
        Save_After = true;
        return;
    }
    QVariantMap changed;
    if (!Prepare_Save(Saving_Now, changed))
        return;
    const QString path = Settings_Location.Path;
    const QVariantMap now = Saving_Now;
    Saving->Start([path, changed, now](const std::atomic<bool> &stop) {
        return Save_Settings(path, changed, now, &stop);
    });
}

void TNorvale::Saved_In_Background()
{
    // A failure here is tried again soon, and said by the close, which
    // saves again; a success makes what a session's save kept for the next
    // start untrue.
    // The retry takes along what was asked for meanwhile.
    const Save_Outcome outcome = Saving->Outcome();
    After_Save(outcome, Saving_Now);
    if (outcome.Result == Save_Outcome::Failed) {
        Save_After = false;
        Save_Soon->Retry();
    } else if (outcome.Result == Save_Outcome::Saved) {
        Forget_Kept_Message();
    }
    if (Save_After) {
        Save_After = false;
        Save_Now();
    }
}

void TNorvale::Save_For_Session()
{
    // The window stays open: the field being edited is finished as leaving
    // it would be, and the whole run saved now. A failure is said by the
    // close, which saves again; but the system may end the program without
    // one (Windows does, soon after a sign-out's save), so it is also kept
    // for the next start until then, or until a later save succeeds.
    Entries->Finish_Editing(this);
    Save_Soon->Stop();
    if (Settings_Location.State != Settings_Place::Usable)
        return;
    const Save_Outcome outcome = Save_Changes();
    if (outcome.Result == Save_Outcome::Failed)
        Message_Kept = Keep_Pending_Message(
            Settings_Location.Folder,
            Not_Saved_Text(Settings_Location.Path, outcome.Reason, Save_Time::Last_End));
    else if (outcome.Result == Save_Outcome::Saved)
        Forget_Kept_Message();
}

void TNorvale::Forget_Kept_Message()
{
    // Only a note this window kept: another window's is that window's to
    // take.
    if (!Message_Kept)
        return;
    Take_Pending_Message(Settings_Location.Folder);
    Message_Kept = false;
}

void TNorvale::closeEvent(QCloseEvent *event)
{
    // However the window ends, the field being edited is finished first, as
    // leaving it would: an entry it accepts is kept, other text gives way.
    Entries->Finish_Editing(this);
    Save_Soon->Stop();
    if (Settings_Location.State == Settings_Place::Usable) {
        const Save_Outcome outcome = Save_Changes();
        // What a session's save kept for the next start is said now, or
        // kept anew, or no longer true.
        Forget_Kept_Message();
        if (outcome.Result == Save_Outcome::Failed)
            Report_Not_Saved(outcome.Reason);
    } else if (Settings_Location.State == Settings_Place::Unusable && !Ended_By_System()) {
        // The next start finds the same folder and says so at its own close.
        Report_Not_Kept(Folder_Unusable_Text(Settings_Location.Folder, Settings_Location.Problem));
    }
    // The close always goes ahead.
    event->accept();
}

void TNorvale::Report_Not_Saved(const QString &reason)
{
    // While the system ends the session a message box would hold it up
    // ("not responding"): the next start tells the user instead.
    if (Ended_By_System())
        Keep_Pending_Message(Settings_Location.Folder,
                             Not_Saved_Text(Settings_Location.Path, reason, Save_Time::Last_End));
    else
        Report_Not_Kept(Not_Saved_Text(Settings_Location.Path, reason, Save_Time::This_Close));
}

void TNorvale::Report_Not_Kept(const QString &text)
{
    // Plain text: a path is never taken for markup.
    QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TNorvale::Report_Earlier_Failure()
{
    // What the system's last end of the program could not tell. Removed
    // once it has been answered: a program ended before that shows it at
    // its next start again.
    const QString text = Settings_Location.State == Settings_Place::Unusable
                             ? QString()
                             : Read_Pending_Message(Settings_Location.Folder);
    if (text.isEmpty()) {
        // An empty note of ours says nothing.
        if (Settings_Location.State != Settings_Place::Unusable)
            Remove_Pending_Message(Settings_Location.Folder, text);
    } else {
        // Once the event loop runs, so that the window is up behind it.
        QTimer::singleShot(0, this, [this, text] {
            Report_Not_Kept(text);
            Remove_Pending_Message(Settings_Location.Folder, text);
        });
    }
}

void TNorvale::reject()
{
    close();
}
