// The group of what a first save makes, for a user who is not root: in a
// home the user shares through one of their groups (not their own group),
// the settings folder and file take that group, so that the group can go on
// using them. Unix only: run by ctest as an ordinary user in such a group
// (as-ordinary-user.sh --other-group).
#include "testsupport.h"
#include "tnorvale.h"

#include <QFileInfo>

#include <sys/types.h>
#include <unistd.h>

#include <vector>

namespace {

// A group this process is in besides its own (the effective one), or -1.
long Other_Group()
{
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int at = 0; at < count; ++at)
        if (groups[static_cast<size_t>(at)] != ::getegid())
            return static_cast<long>(groups[static_cast<size_t>(at)]);
    return -1;
}

} // namespace

class Test_Ownership : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    void First_Save_Keeps_Home_Group();
};

void Test_Ownership::First_Save_Keeps_Home_Group()
{
    if (!Fresh_Home::Can_Move() || Running_As_Administrator())
        QSKIP("needs an ordinary user (ctest runs it so, through setpriv)");
    const long group = Other_Group();
    if (group < 0)
        QSKIP("needs a user in a group besides its own (ctest gives it one, through setpriv)");
    // The home given to that group, as its owner may; new entries in it
    // would otherwise be of the user's own group.
    const auto user = static_cast<uint>(::geteuid());
    QVERIFY(Set_Owner(Home->Path(), user, static_cast<uint>(group)));

    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        // The first start's close is the first save.
        dialog.close();
    }
    // Their owner is the user whatever the program does: only root can give
    // a file away.
    for (const QString &made : {Home->Settings_Folder(), Home->Settings_Path()}) {
        const QFileInfo info(made);
        QVERIFY2(info.exists(), qPrintable(made));
        QVERIFY2(info.groupId() == static_cast<uint>(group),
                 qPrintable(QStringLiteral("%1 is of group %2, not %3")
                                .arg(made)
                                .arg(info.groupId())
                                .arg(group)));
    }
}

NORVALE_TEST_MAIN(Test_Ownership)

#include "tst_ownership.moc"
