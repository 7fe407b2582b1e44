// The form state script: for a form and every component it owns, the statements that set the
// page's Vue data to the present state, and the update made from two such collections.
#pragma once

#include "vnJson.h"
#include "vorna/vnRenderer.h"

#include <memory>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TCustomForm;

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
};

// What an update compares a collection against: one mark per statement (the statement's hash),
// small enough to keep on a live instance between messages.
struct TVNActionMarks
{
    bool Collected = false;
    std::vector<std::uint64_t> Marks;
};

// Collects the form's statements. When the form's ParentCustomHint is false it is set back to
// true and nothing is collected. A component whose ParentCustomHint is false has it set back to
// true and its statements marked as resent. Errors of a renderer reach the caller as
// EVnRenderError.
TVNActionList vnCollectActions(TCustomForm* AForm);
// The same into a list that is reused (cleared first, its storage kept).
void vnCollectActionsInto(TCustomForm* AForm, TVNActionList& AList);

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
// collection (a collection now would use the request up).
bool vnActionRequestPending(TCustomForm* AForm);

// The statements of AAfter that differ from their position in ABefore, plus every statement
// starting with "/*real*/ ", joined. Positions beyond the shorter list are not compared and not
// sent; a collection that was skipped counts as empty.
std::string vnDiffScript(const TVNActionMarks& ABefore, const TVNActionList& AAfter);

// --- the same as JSON documents ---

// The action list of the form as JSON array text; the empty text where nothing was collected.
QString vnFormToActions(TCustomForm* AForm);
// The same list as a document; null where nothing was collected.
TJson vnFormToActionList(TCustomForm* AForm);
// {"m":"update","o":...} from two lists made by vnFormToActionList (lists that are not arrays
// count as empty).
TJson vnDiffActions(const TJson& ABefore, const TJson& AAfter);
