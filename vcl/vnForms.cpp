#include "vnForms.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <iterator>
#include <utility>

// --- TCustomForm ---

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner)
{
  SetParentFont(false);  // a form's ParentFont asks the engine for full re-renders
  SetVisible(false);
  SetBounds(0, 0, 640, 480);
  Handle();              // allocated now: the screen object indexes forms by handle
  Screen()->AddForm(this);
}

TCustomForm::~TCustomForm()
{
  SetHostData(nullptr);
  Screen()->RemoveForm(this);
}

void TCustomForm::SetHostData(TFormHostData* AData)
{
  if (AData == FHostData)
    return;
  delete std::exchange(FHostData, AData);
}

void TCustomForm::AfterConstruction()
{
  if (FCreated)
    return;
  // Set before the handler runs, so a handler that calls Show() does not fire OnCreate again.
  FCreated = true;
  if (OnCreate)
    OnCreate(this);
}

void TCustomForm::BeforeDestruction()
{
  if (FDestroyFired)
    return;
  FDestroyFired = true;
  if (OnDestroy)
    OnDestroy(this);
}

void TCustomForm::Show()
{
  AfterConstruction();
  SetVisible(true);
}

void TCustomForm::VisibleChanged()
{
  if (Visible()) {
    if (OnShow)
      OnShow(this);
  } else if (OnHide) {
    OnHide(this);
  }
}

void TCustomForm::Close()
{
  bool canClose = true;
  if (OnCloseQuery)
    OnCloseQuery(this, canClose);
  if (!canClose)
    return;
  // With no handlers assigned the form is hidden, not freed.
  TCloseAction action = caHide;
  if (OnClose)
    OnClose(this, action);
  switch (action) {
  case caHide: Hide(); break;
  case caFree: Release(); break;
  case caMinimize: SetWindowState(wsMinimized); break;
  case caNone: break;
  }
}

void TCustomForm::Release()
{
  // OnDestroy fires now, while deletion waits for the event loop; FDestroyFired keeps a later call
  // from firing it again.
  BeforeDestruction();
  deleteLater();
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
TForm::~TForm() = default;

// --- TScreen ---

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}
TScreen::~TScreen() = default;

TCustomForm* TScreen::FindFormByHandle(qint64 AHandle) const
{
  if (AHandle <= 0)
    return nullptr;
  return FByHandle.Find(AHandle);
}

TCustomForm* TScreen::Forms(int AIndex) const
{
  const int count = FormCount();
  if (AIndex < 0 || AIndex >= count)
    return nullptr;
  // With 10 forms, index 3 takes 3 steps from the front and index 8 takes 10 - 8 = 2 steps back
  // from the end.
  if (AIndex < count / 2)
    return *std::next(FForms.begin(), AIndex);
  return *std::prev(FForms.end(), count - AIndex);
}

QList<TCustomForm*> TScreen::FormList() const
{
  return QList<TCustomForm*>(FForms.begin(), FForms.end());
}

int TScreen::IndexOfForm(const TCustomForm* AForm) const
{
  const auto place = FPlace.constFind(AForm);
  if (place == FPlace.constEnd())
    return -1;
  return int(std::distance(FForms.begin(), std::list<TCustomForm*>::const_iterator(*place)));
}

void TScreen::AddForm(TCustomForm* AForm)
{
  if (!AForm || FPlace.contains(AForm))
    return;
  FPlace.insert(AForm, FForms.insert(FForms.end(), AForm));
  FByHandle.Insert(AForm->Handle(), AForm);
}

void TScreen::RemoveForm(TCustomForm* AForm)
{
  const auto place = FPlace.find(AForm);
  if (place == FPlace.end())
    return;
  FForms.erase(*place);
  FPlace.erase(place);
  FByHandle.Remove(AForm->Handle());
}

// --- TApplication ---

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}
TApplication::~TApplication() = default;

QString TApplication::ExeName() const
{
  return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void TApplication::ProcessMessages()
{
  if (QCoreApplication::instance())
    QCoreApplication::processEvents();
}

void TApplication::Terminate()
{
  // Set even without a QCoreApplication, so code that polls Terminated() still sees the request.
  FTerminated = true;
  if (QCoreApplication::instance())
    QCoreApplication::quit();
}

bool TApplication::AddDebugMsg(const QString& AMsg)
{
  // FMainForm turns null by itself when the main form is destroyed. The direct connection runs the
  // method in the calling thread before this returns.
  return FMainForm && QMetaObject::invokeMethod(FMainForm, "AddDebugMsg", Qt::DirectConnection,
                                                Q_ARG(QString, AMsg));
}

bool TApplication::SendWMMsg(const QString& AMsg)
{
  return FMainForm && QMetaObject::invokeMethod(FMainForm, "SendWMMsg", Qt::DirectConnection,
                                                Q_ARG(QString, AMsg));
}

int TApplication::SendMsgToForm(quint64 AHandle, const QString& AMsg)
{
  int result = -1;
  if (!FMainForm || !QMetaObject::invokeMethod(FMainForm, "SendMsgToForm", Qt::DirectConnection,
                                               Q_RETURN_ARG(int, result), Q_ARG(quint64, AHandle),
                                               Q_ARG(QString, AMsg)))
    return -1;
  return result;
}

// --- process-wide objects ---

TApplication* Application()
{
  static TApplication* app = new TApplication;  // lives as long as the process
  return app;
}

TScreen* Screen()
{
  // Forms call this from their constructor and destructor; as the object is not destroyed, a form
  // that dies during program exit can still unregister.
  static TScreen* screen = new TScreen;  // lives as long as the process
  return screen;
}

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner) {}
TScrollBox::~TScrollBox() = default;
