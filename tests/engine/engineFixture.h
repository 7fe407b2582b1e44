// The engine tests' world: one temporary program folder with the test application and renderer
// modules copied in, no window and no host (only the parent of live instances a host would give
// the engine), the renderer table loaded from <folder>/vcls, and the debug log captured.
#pragma once

#include "engine/vnProcessData.h"
#include "vnJson.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

class TCustomForm;
class TPanel;

class TEngineEnvironment : public testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;
};

// The program folder (ends in "/").
QString vnTestDir();
// The parent the engine gives every live instance.
TPanel* vnTestInstanceParent();

// The debug lines since the last clear.
QStringList& vnTestLog();
void vnTestClearLog();
// True when the lines contain AExpected in this order (other lines may come between).
bool vnTestLogHasInOrder(const QStringList& AExpected);
bool vnTestLogHas(const QString& ALine);
// The number of lines that begin with APrefix.
int vnTestLogCount(const QString& APrefix);

// A request as the browser at 127.0.0.1 sends it.
TVNRequest vnTestRequest(const QString& AParams = QString());

class EngineTest : public testing::Test
{
protected:
    void SetUp() override { vnTestClearLog(); }

    QString Get(const QString& AText, const TVNRequest& ARequest = vnTestRequest())
    {
        return GetResponse(ARequest, AText);
    }
    QString Post(const TJson& AMessage) { return GetResponse(vnTestRequest(), vnJsonToText(AMessage)); }

    // A new instance of the test application made by a document request; its client id.
    qint64 NewInstance(const QString& AParams = QString());
    TCustomForm* Form(qint64 AHandle);
    QString Caption(qint64 AHandle, const char* AControl);
    // The hint document of the instance.
    TJson Hint(qint64 AHandle);

    // {"m":"event","i":h,"c":c,"v":v,"e":e}
    static TJson Event(qint64 AHandle, const QString& AControl, const QString& AValue, const QString& AEvent);
    static TJson Message(const char* AKind, qint64 AHandle);
};

// {"m":"update","o":AScript} as the engine writes it.
QString vnTestUpdate(const QString& AScript);
