// The list controls of the renderer test form: status bar, splitter with the panel it resizes,
// check list box, month calendar, tree view and list view. Handlers count how often they ran.
#pragma once

#include "vnVcl.h"

#include <QMap>
#include <QString>

// Builds the list-type controls on a given form, fills them with fixed content, and attaches
// handlers that record what happened. Tests read the record through Count and SelectLog, and set
// KeepSize or KeepNode to make the asking handlers refuse. The controls are created with the form
// as owner, and this object just holds pointers to them. The handlers capture this, so the object
// must stay at its address for as long as they can run.
class TVclsListControls
{
public:
    explicit TVclsListControls(TForm* AForm)
    {
        StatusBar1 = vnCreate<TStatusBar>(AForm, AForm, QStringLiteral("StatusBar1"));
        StatusBar1->Panels().Add()->SetText(QStringLiteral("Ready"));
        StatusBar1->Panels()[0]->SetWidth(120);
        StatusBar1->Panels().Add()->SetText(QStringLiteral("Line 1"));
        SidePanel = vnCreate<TPanel>(AForm, AForm, QStringLiteral("SidePanel"));
        SidePanel->SetAlign(alLeft);
        SidePanel->SetWidth(150);
        Splitter1 = vnCreate<TSplitter>(AForm, AForm, QStringLiteral("Splitter1"));
        CheckListBox1 = vnCreate<TCheckListBox>(AForm, AForm, QStringLiteral("CheckListBox1"));
        CheckListBox1->SetItems({QStringLiteral("Apples"), QStringLiteral("Pears"), QStringLiteral("Plums")});
        CheckListBox1->SetChecked(1, true);
        MonthCalendar1 = vnCreate<TMonthCalendar>(AForm, AForm, QStringLiteral("MonthCalendar1"));
        MonthCalendar1->SetDate(QDate(2026, 3, 10));
        TreeView1 = vnCreate<TTreeView>(AForm, AForm, QStringLiteral("TreeView1"));
        // Add with a node makes a sibling of it and AddChild goes one level down. The tree is Root
        // > Child > Leaf, with Other beside Root at the top level.
        Root = TreeView1->Items().Add(nullptr, QStringLiteral("Root"));
        Child = TreeView1->Items().AddChild(Root, QStringLiteral("Child"));
        Leaf = TreeView1->Items().AddChild(Child, QStringLiteral("Leaf"));
        Other = TreeView1->Items().Add(Root, QStringLiteral("Other"));
        ListView1 = vnCreate<TListView>(AForm, AForm, QStringLiteral("ListView1"));
        ListView1->SetViewStyle(vsReport);
        ListView1->Columns().Add()->SetCaption(QStringLiteral("Name"));
        ListView1->Columns().Add()->SetCaption(QStringLiteral("Size"));
        ListView1->Columns()[1]->SetAlignment(taRightJustify);
        // Row 7 reads "file7" and "70"; the sub-item fills the second column, so the columns are
        // added first. The last row is "file44" with "440".
        for (int i = 0; i < 45; ++i) {
            TListItem* item = ListView1->Items().Add();
            item->SetCaption(QStringLiteral("file%1").arg(i));
            item->SubItems() << QString::number(i * 10);
        }

        // The handlers are attached after the content is in place, so building the controls adds
        // nothing to the counts.
        Splitter1->OnMoved = [this](TObject*) { count("Splitter1.OnMoved"); };
        // The flag is read at each call, so a test can switch refusal on and off after
        // construction.
        Splitter1->OnCanResize = [this](TObject*, int&, bool& AAccept) { AAccept = !KeepSize; };
        CheckListBox1->OnClickCheck = [this](TObject*) { count("CheckListBox1.OnClickCheck"); };
        CheckListBox1->OnClick = [this](TObject*) { count("CheckListBox1.OnClick"); };
        MonthCalendar1->OnChange = [this](TObject*) { count("MonthCalendar1.OnChange"); };
        MonthCalendar1->OnClick = [this](TObject*) { count("MonthCalendar1.OnClick"); };
        TreeView1->OnChange = [this](TObject*, TTreeNode*) { count("TreeView1.OnChange"); };
        TreeView1->OnChanging = [this](TObject*, TTreeNode*, bool& AAllow) { AAllow = !KeepNode; };
        // Counted before the answer is given, so a refused expansion is counted too. OnChanging
        // above obeys the same flag but leaves no count.
        TreeView1->OnExpanding = [this](TObject*, TTreeNode*, bool& AAllow) {
            count("TreeView1.OnExpanding");
            AAllow = !KeepNode;
        };
        TreeView1->OnExpanded = [this](TObject*, TTreeNode*) { count("TreeView1.OnExpanded"); };
        TreeView1->OnCollapsed = [this](TObject*, TTreeNode*) { count("TreeView1.OnCollapsed"); };
        ListView1->OnSelectItem = [this](TObject*, TListItem* AItem, bool ASelected) {
            count("ListView1.OnSelectItem");
            // Selecting "file3" appends "+file3 " and deselecting it appends "-file3 ", so the log
            // keeps the order of the events, which the counts cannot show.
            SelectLog += QStringLiteral("%1%2 ").arg(ASelected ? '+' : '-').arg(AItem->Caption());
        };
        ListView1->OnClick = [this](TObject*) { count("ListView1.OnClick"); };
        // A column click goes to the same log as its bare caption, with no sign or blank, and is
        // not counted.
        ListView1->OnColumnClick = [this](TObject*, TListColumn* AColumn) { SelectLog += AColumn->Caption(); };
    }

    // A handler that has not run gives 0, and so does a misspelled name, so the spelling must
    // match the string passed to count.
    int Count(const char* AHandler) const { return FCounts.value(QString::fromLatin1(AHandler)); }

    TStatusBar* StatusBar1;
    TPanel* SidePanel;
    TSplitter* Splitter1;
    TCheckListBox* CheckListBox1;
    TMonthCalendar* MonthCalendar1;
    TTreeView* TreeView1;
    TTreeNode* Root;
    TTreeNode* Child;
    TTreeNode* Leaf;
    TTreeNode* Other;
    TListView* ListView1;
    bool KeepSize = false;  // OnCanResize refuses
    bool KeepNode = false;  // OnChanging and OnExpanding refuse
    QString SelectLog;      // what OnSelectItem and OnColumnClick saw

private:
    void count(const char* AHandler) { ++FCounts[QString::fromLatin1(AHandler)]; }
    QMap<QString, int> FCounts;
};
