// Helpers of the rendering tests: loading the recording renderers, reading the call log, and
// checking that a generated page is well-formed HTML with a script that parses.
#pragma once

#include "renderTestForms.h"
#include "renderTestLog.h"

#include "vnBasePrivate.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// The folder the test build puts the recording renderer modules in.
QString renderTestVclsDir();
// Loads the renderer table from dir unless it was loaded from there last.
void useRenderers(const QString& dir);

// Sets the recording renderer's instructions for a component (JSON object text).
void setRecorder(TComponent* AComponent, const char* AJson);

// The page split at CR LF, without the empty rest after the last line end.
QStringList pageLines(const QString& page);
// Number of occurrences of needle in text.
int countOf(const QString& text, const QString& needle);
// The page with its placeholders filled as the page assembly does.
QString fillPlaceholders(const QString& page);
// The text of the inline <script> blocks (those without src).
QString inlineScripts(const QString& page);
// node --check on the script; the error text on failure.
bool scriptParses(const QString& script, QString* error);
// Start and end tags balance (void elements aside); the error text on failure.
bool htmlWellFormed(const QString& page, QString* error);

class RenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useRenderers(renderTestVclsDir());
        vnRenderTestLog().clear();
    }
    QStringList& log() { return vnRenderTestLog(); }
};
