/*
 * Keeps each form's opt-out flag and named getter/setter pairs in one static hash keyed by the
 * form's address. The two writers create an entry on first use and tie its removal to the form's
 * destruction; the two readers look up without creating one.
 */
#include "vnSnapshotMembers.h"

#include "vnClasses.h"

#include <QHash>

namespace {

struct TFormChoices
{
    bool OptedOut = false;
    QList<TVNSnapshotMember> Members;
};

QHash<const QObject*, TFormChoices>& choices()
{
    static QHash<const QObject*, TFormChoices> all;
    return all;
}

TFormChoices& choicesOf(TComponent* AForm)
{
    auto found = choices().find(AForm);
    if (found == choices().end()) {
        found = choices().insert(AForm, TFormChoices());
        // Without this removal, a later form allocated at the same address would inherit the old
        // choices.
        QObject::connect(AForm, &QObject::destroyed, [](QObject* AGone) { choices().remove(AGone); });
    }
    return found.value();
}

} // namespace

void vnSnapshotOptOut(TComponent* AForm)
{
    if (AForm)
        choicesOf(AForm).OptedOut = true;
}

void vnSnapshotMember(TComponent* AForm, const QString& AName, std::function<QVariant()> AGet,
                      std::function<void(const QVariant&)> ASet)
{
    if (!AForm || AName.isEmpty())
        return;
    QList<TVNSnapshotMember>& members = choicesOf(AForm).Members;
    // A repeated name replaces the earlier pair and moves to the end.
    members.removeIf([&AName](const TVNSnapshotMember& AMember) { return AMember.Name == AName; });
    members.append(TVNSnapshotMember{AName, std::move(AGet), std::move(ASet)});
}

bool vnSnapshotOptedOut(const TComponent* AForm)
{
    const auto found = choices().constFind(AForm);
    return found != choices().constEnd() && found->OptedOut;
}

QList<TVNSnapshotMember> vnSnapshotMembersOf(const TComponent* AForm)
{
    const auto found = choices().constFind(AForm);
    return found == choices().constEnd() ? QList<TVNSnapshotMember>() : found->Members;
}
