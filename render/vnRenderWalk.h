// The walk over a form's controls that collects what their renderer modules return.
//
// Order for a control: extra, head, its children (windowed controls; forms also their main
// menus and timers), tail, data, mounted, methods. An error inside a container's children is
// swallowed at that container; an error of the control itself reaches the caller as
// EVnRenderError, so one on a control directly on the form ends the page build.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class TComponent;

struct TVNWalkLines
{
    QStringList Page;     // control HTML: heads and tails, empty lines included
    QStringList Data;     // Vue data entries
    QStringList Mounted;  // statements of the mounted hook
    QStringList Methods;  // Vue methods
    QStringList Extra;    // resource lines, each once regardless of letter case

    // Adds "    " + line unless an equal line (ignoring case) is already there.
    void AddExtra(const QString& ALine);

private:
    QSet<QString> FExtraKeys;
};

// Renders one control and everything inside it; nothing when it has no renderer module.
void RenderControl(TComponent* AControl, TVNWalkLines& ALines);
// Renders a main menu: head, tail and data only; its items are not walked.
void RenderMenu(TComponent* AMenu, TVNWalkLines& ALines);
// The owned components that render outside the child lists: main menus, timers and popup menus.
void RenderOwnedMenusAndTimers(TComponent* AOwner, TVNWalkLines& ALines);
