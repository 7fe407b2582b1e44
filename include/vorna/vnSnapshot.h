/// \file
/// What a page keeps when the server restarts or its instance expires.
///
/// The server writes each live instance's published state (captions, texts, checked states,
/// item lists, grid cells, positions, visibility) to its snapshot store: on a clean stop, at the
/// configured interval, or after every answered event (config.json `snapshot_interval`). When the
/// page talks again and its instance is gone, the new instance gets that state back before its
/// page is built, so the user sees the page as they left it. Texts of password edits are never
/// written.
///
/// An application adds its own members, or leaves a form out:
///
/// \code
/// #include <vorna/vnSnapshot.h>
///
/// TForm1::TForm1(TComponent* AOwner) : TForm(AOwner)
/// {
///     ...
///     vnSnapshotMember(this, QStringLiteral("clicks"),
///                      [this] { return QVariant(FClicks); },
///                      [this](const QVariant& AValue) { FClicks = AValue.toInt(); });
/// }
/// \endcode
#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class TComponent;

/// Leaves AForm out of the snapshots: after a restart or an expiry its page starts afresh.
void vnSnapshotOptOut(TComponent* AForm);

/// Adds an application member to AForm's snapshot under AName. AGet gives its value when a
/// snapshot is written (a QString, a number, a bool or a QStringList); ASet receives the written
/// value in a new instance of the same application whose page is being restored, after the
/// form's constructor ran. A second call with the same name replaces the first.
void vnSnapshotMember(TComponent* AForm, const QString& AName, std::function<QVariant()> AGet,
                      std::function<void(const QVariant&)> ASet);
