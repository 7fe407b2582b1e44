// The connection editor: a driver choice and a Name/Value parameter grid that compose a connection
// string, with a button that tries the connection on a throw-away database connection.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TVNConnectionEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TVNConnectionEditor(QWidget* parent = nullptr);

    // Loads a connection string (DriverID into the driver choice, the rest into the grid).
    void setConnectionString(const QString& text);
    // The connection string the driver choice and the grid describe.
    QString connectionString() const;

    // Tries the connection; true on success. The outcome is also shown under the grid.
    bool testConnection(QString* error = nullptr);
    // Replaceable so that tests and headless runs get the outcome without a modal box.
    std::function<void(const QString& text)> FShowMessage;

    // The driver identifiers offered in the choice.
    static QStringList driverIds();

    QComboBox* ComboBox_Driver = nullptr;
    QTableWidget* Grid_Params = nullptr;
    QPushButton* Button_AddParam = nullptr;
    QPushButton* Button_DeleteParam = nullptr;
    QPushButton* Button_TestConnection = nullptr;
    QLabel* Label_Result = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

private:
    void DriverChanged();
    void addParamRow(const QString& name, const QString& value);
};
