// The gallery's main form. Each tab is built by its own member (galleryTabs*.cpp); every handler
// reports what it saw through Report(), which the status line and the status bar show.
#pragma once

#include "vnBase.h"
#include "vnVcl.h"

#include <QTimer>

class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(TComponent* AOwner = nullptr);

    TMainMenu* MainMenu1;
    TLabel* LabelTitle;
    TLabel* LabelStatus;
    TPageControl* PageControl1;
    TStatusBar* StatusBar1;

    // Text and buttons
    TButton* ButtonHello;
    TBitBtn* BitBtnOK;
    TBitBtn* BitBtnCancel;
    TSpeedButton* SpeedBold;
    TSpeedButton* SpeedItalic;
    TSpeedButton* SpeedLeft;
    TSpeedButton* SpeedCenter;
    TSpeedButton* SpeedRight;
    TEdit* EditName;
    TMemo* MemoNotes;
    TSpinEdit* SpinEditQuantity;

    // Choices
    TCheckBox* CheckBoxNews;
    TRadioButton* RadioDelivery;
    TRadioButton* RadioPickup;
    TRadioGroup* RadioGroupSize;
    TToggleSwitch* ToggleSwitchGift;
    TComboBox* ComboBoxCountry;
    TListBox* ListBoxFruit;
    TCheckListBox* CheckListBoxToppings;

    // Dates and ranges
    TDateTimePicker* DateTimePickerDelivery;
    TMonthCalendar* MonthCalendar1;
    TTrackBar* TrackBarVolume;
    TProgressBar* ProgressBarVolume;

    // Data
    TStringGrid* StringGridInvoices;
    TListView* ListViewFiles;
    TTreeView* TreeViewPlaces;

    // Layout
    TPanel* PanelSplit;
    TPanel* PanelLeft;
    TSplitter* Splitter1;
    TPanel* PanelCard;
    TButton* ButtonCard;
    TGroupBox* GroupBoxContact;
    TScrollBox* ScrollBoxRows;
    TShape* Shape1;
    TButton* ButtonShape;
    TImage* Image1;

    // Menus
    TPanel* PanelPopup;
    TPopupMenu* PopupMenu1;

    // Live
    TButton* ButtonClock;
    TLabel* LabelClock;
    TButton* ButtonUpload;
    TLabel* LabelUpload;
    TLabel* LabelOrders;
    TLabel* LabelApi;

    // What the last handler saw, for the person in front of the page.
    void Report(const QString& AText);

private:
    TTabSheet* addTab(const QString& AName, const QString& ACaption);
    TLabel* addLabel(TWinControl* AParent, const QString& AName, int ALeft, int ATop, const QString& ACaption);
    TLabel* addLink(TWinControl* AParent, const QString& AName, int ALeft, int ATop, const QString& ACaption);
    TMenuItem* addMenuItem(TMenuItem* AParent, const QString& AName, const QString& ACaption);

    void buildTextTab();
    void buildChoicesTab();
    void buildDatesTab();
    void buildDataTab();
    void buildLayoutTab();
    void buildMenus();
    void buildMenusTab();
    void buildLiveTab();

    void tickClock();
    void showUpload();

    int FHelloCount = 0;
    int FShapeIndex = 0;
    // The push clock: owned by the form, so it stops when the form goes.
    QTimer* FClock = nullptr;
};
