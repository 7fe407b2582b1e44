// A temporary program folder with a config.json, and the real main window built on it.
#pragma once

#include "MainForm.h"
#include "accounts/Account.h"
#include "accounts/vnPools.h"
#include "vnGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Each test gets a folder and a window of its own. A test writes the config first and then calls
// openWindow. The window is closed in TearDown, before FDir's destructor removes the folder under
// it.
class AccountsProgramFolder : public ::testing::Test {
protected:
    QTemporaryDir FDir;
    std::unique_ptr<TMainForm> FWindow;

    // Ends in a slash, so that file names can be appended directly.
    QString dir() const { return FDir.path() + u'/'; }
    QString configPath() const { return dir() + QStringLiteral("config.json"); }
    QString sqlitePath(const QString& name) const { return dir() + name; }

    // Returns void because ASSERT_TRUE needs it; a failure leaves this helper but not the calling
    // test. The file is flushed and closed on return.
    void writeConfig(const TJson& config)
    {
        QFile f(configPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::fromStdString(config.dump(2)));
    }

    TJson readConfig() const
    {
        TJson doc;
        vnLoadJsonFile(doc, configPath());
        return doc;
    }

    // Leaves out "secret" and "enabled", so that tests also meet entries without these keys.
    static TJson entry(const QString& name, const QString& string)
    {
        TJson e = TJson::object();
        e["name"] = vnU8(name);
        e["string"] = vnU8(string);
        e["remark"] = "";
        e["params"] = TJson::array();
        return e;
    }

    static TJson configWith(const TJson& accounts)
    {
        TJson c = TJson::object();
        c["port"] = 9000;
        c["database"] = accounts;
        return c;
    }

    // The main window as the program creates it, with the dialog created after it.
    TMainForm* openWindow()
    {
        FWindow = std::make_unique<TMainForm>(FDir.path(), QStringList());
        // Owned by the window as its parent, so it must not be deleted separately.
        Form_Account = new TForm_Account(FWindow.get());
        return FWindow.get();
    }

    void closeWindow()
    {
        FWindow.reset();  // the dialog is its child
        // The window took the dialog with it; the global pointer must not lead the next test to a
        // deleted object.
        Form_Account = nullptr;
    }

    // Runs also after a failed ASSERT.
    void TearDown() override { closeWindow(); }

    // A cell without an item reads as empty text.
    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = FWindow->StringGrid_Account->item(row, column);
        return item ? item->text() : QString();
    }

    QString log() const { return FWindow->Memo_msg->toPlainText(); }

    // Null when there are no pools or none of their direct children has this name.
    static TVNPooledConnection* pooled(const QString& name)
    {
        TVNAccountPools* pools = TVNAccountPools::current();
        return pools ? pools->findChild<TVNPooledConnection*>(name, Qt::FindDirectChildrenOnly) : nullptr;
    }
};
