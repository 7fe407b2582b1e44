// The form state script: for a form and every component it owns, the statements that set the
// page's Vue data to the present state, and the update made from two such collections.
#pragma once

#include "vnJson.h"
#include "vorna/vnRenderer.h"

#include "vnGraphics.h"

#include <memory>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TComponent;
class TCustomForm;

// Where one component of the form put its statements in a collection, and what the next
// collection needs to know to skip it while it has not changed.
struct TVNCollectedPart
{
    const TComponent* Component = nullptr;
    std::uint32_t First = 0;  // position of its first statement
    std::uint32_t Count = 0;  // its number of statements
    // Its class stamps every change, its renderer follows stamps, and none of its statements is
    // always sent: the next collection may keep its marks while its stamp and font stay.
    bool Reusable = false;
    // A control that is not a sub-form: while its stamp is not newer than the collection, it has
    // asked for no resend since (the collection takes a request back with a stamped setter).
    bool PlainControl = false;
    // Its class has state reached by reference, stamped by TComponent::SettleStamp.
    bool Settles = false;
    // Its renderer was asked in this collection (it was not kept): it had changed, and a control
    // that changed at one event is likely to change at the next.
    bool Rendered = false;
    // The control's font followed its parent's (TControl::FontFollowsParent).
    bool FontFollowsParent = false;
    // The font in force at the collection, one copy per distinct value in the process (a part
    // is kept on every live form, and a font is five times the size of a pointer).
    const TFont* Font = nullptr;
};

// The parts of a collection: per component of the form (by position in its ownership list),
// with the state clock when the collection began and the renderer table it used.
struct TVNCollectedParts
{
    std::vector<TVNCollectedPart> Parts;
    quint64 CollectedAt = 0;
    int TableLoads = -1;
};

// One collection of a form's statements, in order, as UTF-8.
struct TVNActionList
{
    // False when the form asked to skip this collection (its ParentCustomHint was false): then
    // nothing was collected and no update is made from it.
    bool Collected = false;
    TVNStatements Lines;
    // Per line: it carries the resend mark (a leading space) because its component asked for
    // its statements to be sent again.
    std::vector<bool> Resent;
    // Per line: its mark. A line kept from an earlier collection (Kept) has only its mark; its
    // text is written when an update needs it.
    std::vector<std::uint64_t> Marks;
    std::vector<bool> Kept;
    TVNCollectedParts Parts;
};

// What an update compares a collection against: one mark per statement (the statement's hash),
// small enough to keep on a live instance between messages, and the parts of the collection
// they came from.
struct TVNActionMarks
{
    bool Collected = false;
    std::vector<std::uint64_t> Marks;
    TVNCollectedParts Parts;
};

// Collects the form's statements. When the form's ParentCustomHint is false it is set back to
// true and nothing is collected. A component whose ParentCustomHint is false has it set back to
// true and its statements marked as resent. Errors of a renderer reach the caller as
// EVnRenderError.
TVNActionList vnCollectActions(TCustomForm* AForm);
// The same into a list that is reused (cleared first, its storage kept). With AEarlier (marks of an
// earlier collection of the same form, with its parts), a component whose class stamps every
// change, whose renderer follows stamps, and whose stamp and font in force are unchanged since
// then is not asked again: its marks are kept and its lines stay without text (Kept) until
// vnDiffScript needs them.
void vnCollectActionsInto(TCustomForm* AForm, TVNActionList& AList, const TVNActionMarks* AEarlier = nullptr);

// A collection list lent from a small pool for the time of one update: the statement texts of
// the previous update keep their storage, so collecting allocates nothing for them once the lists
// have grown to the forms' size.
class TVNActionListLease
{
public:
    TVNActionListLease();
    ~TVNActionListLease();
    TVNActionListLease(const TVNActionListLease&) = delete;
    TVNActionListLease& operator=(const TVNActionListLease&) = delete;
    TVNActionList& operator*() const { return *FList; }
    TVNActionList* operator->() const { return FList.get(); }

private:
    std::unique_ptr<TVNActionList> FList;
};
// The mark of one statement.
std::uint64_t vnActionMark(std::string_view AStatement);
// The marks of a collection as it is (for the "before" of an update).
TVNActionMarks vnActionMarks(const TVNActionList& AList);
// The marks the next collection will give when nothing changes meanwhile: resend marks taken
// off, since the requests they answered are used up.
TVNActionMarks vnSettledActionMarks(const TVNActionList& AList);
// True when the form, one of its components or a form it holds asks for a resend or to skip a
// collection (a collection now would use the request up). AKnown, marks of an earlier collection
// of the form, spares the look at controls that were not stamped since.
bool vnActionRequestPending(TCustomForm* AForm, const TVNActionMarks* AKnown = nullptr);
// Starts fetching all of each component whose renderer was asked in the collection these marks
// came from (the components that changed then): the event that comes next is likely to change
// them again. Nothing is read through the recorded pointers; it changes nothing.
void vnPrefetchRendered(const TVNActionMarks& AMarks);
// The next step, once those have come: for each such component that is still the form's own at
// the same position, starts fetching what it points to (TComponent::PrefetchState).
void vnPrefetchRenderedState(const TCustomForm* AForm, const TVNActionMarks& AMarks);

// The statements of AAfter that differ from their position in ABefore, plus every statement
// starting with "/*real*/ ", joined. Positions beyond the shorter list are not compared and not
// sent; a collection that was skipped counts as empty.
// Kept lines that must be sent get their text from their renderer first.
std::string vnDiffScript(const TVNActionMarks& ABefore, TVNActionList& AAfter);

// --- the same as JSON documents ---

// The action list of the form as JSON array text; the empty text where nothing was collected.
QString vnFormToActions(TCustomForm* AForm);
// The same list as a document; null where nothing was collected.
TJson vnFormToActionList(TCustomForm* AForm);
// {"m":"update","o":...} from two lists made by vnFormToActionList (lists that are not arrays
// count as empty).
TJson vnDiffActions(const TJson& ABefore, const TJson& AAfter);
