// Forms, the screen object and the application object.
#include <vnVcl.h>

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

TEST(Forms, FormsRegisterWithTheScreenAndLeaveWhenDestroyed)
{
  // The screen object is shared by the whole process, so counts and indexes are taken relative to
  // the forms already registered.
  const int before = Screen()->FormCount();
  auto* f1 = new TForm;
  auto* f2 = new TForm;
  ASSERT_EQ(Screen()->FormCount(), before + 2);
  EXPECT_EQ(Screen()->Forms(before), f1);
  EXPECT_EQ(Screen()->Forms(before + 1), f2);
  EXPECT_EQ(Screen()->FindFormByHandle(f1->Handle()), f1);
  EXPECT_EQ(Screen()->FindFormByHandle(f2->Handle()), f2);

  // Read before the delete, since the form can't be asked afterwards; looking it up must then give
  // null, not a dangling pointer.
  const qint64 h1 = f1->Handle();
  delete f1;
  EXPECT_EQ(Screen()->FormCount(), before + 1);
  EXPECT_EQ(Screen()->Forms(before), f2);
  EXPECT_EQ(Screen()->FindFormByHandle(h1), nullptr);
  delete f2;
  EXPECT_EQ(Screen()->FormCount(), before);
}

TEST(Forms, TheListKeepsCreationOrderWhereverFormsLeaveIt)
{
  const int before = Screen()->FormCount();
  QList<TForm*> forms;
  for (int i = 0; i < 7; ++i)
    forms << new TForm;
  // Out of the middle, the front and the end of the new ones.
  for (int gone : {3, 0, 6}) {
    // The slot is nulled, not removed, so that 3, 0 and 6 keep naming the original positions;
    // removing slot 3 at once would leave six entries and put index 6 out of range.
    delete forms[gone];
    forms[gone] = nullptr;
  }
  // Leaves the forms created as 1, 2, 4 and 5, so that forms[i] should now sit at before + i on
  // the screen.
  forms.removeAll(nullptr);
  ASSERT_EQ(Screen()->FormCount(), before + forms.size());
  const QList<TCustomForm*> list = Screen()->FormList();
  for (int i = 0; i < forms.size(); ++i) {
    EXPECT_EQ(Screen()->Forms(before + i), forms[i]) << i;  // walks from either end
    EXPECT_EQ(list.at(before + i), forms[i]) << i;
    EXPECT_EQ(Screen()->IndexOfForm(forms[i]), before + i) << i;
  }
  EXPECT_EQ(Screen()->Forms(-1), nullptr);
  EXPECT_EQ(Screen()->Forms(Screen()->FormCount()), nullptr);
  TForm other;
  // takeLast also drops the pointer from the list, so qDeleteAll below doesn't delete that form
  // twice.
  delete forms.takeLast();
  EXPECT_EQ(Screen()->Forms(Screen()->FormCount() - 1), &other) << "a new form goes to the end";
  qDeleteAll(forms);
}

TEST(Forms, LookupByHandleRefusesUnknownZeroAndNegativeHandles)
{
  TForm form;
  EXPECT_EQ(Screen()->FindFormByHandle(0), nullptr);
  EXPECT_EQ(Screen()->FindFormByHandle(-form.Handle()), nullptr);
  // Flipping the lowest bit gives a neighbouring number, such as 7 for 6, so a near miss must not
  // match either.
  EXPECT_EQ(Screen()->FindFormByHandle(form.Handle() ^ 1), nullptr);
}

TEST(Forms, SubFormsAreRegisteredAndOwnedByTheMainForm)
{
  const int before = Screen()->FormCount();
  auto* main = new TForm;
  // QPointer turns null when its object is destroyed, which shows that deleting the main form
  // deleted this one too; the test must not delete it itself.
  QPointer<TForm> sub = new TForm(main);
  EXPECT_EQ(Screen()->FormCount(), before + 2);
  EXPECT_EQ(sub->Owner(), main);
  delete main;
  EXPECT_TRUE(sub.isNull());
  EXPECT_EQ(Screen()->FormCount(), before);
}

TEST(Forms, DefaultsOfThePropertyChannel)
{
  TForm form;
  EXPECT_EQ(form.TipMode(), tipDontCare);
  EXPECT_TRUE(form.ParentCustomHint());
  EXPECT_FALSE(form.ParentFont());
  EXPECT_FALSE(form.DockSite());
  EXPECT_FALSE(form.ScreenSnap());
  EXPECT_FALSE(form.AlphaBlend());
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(form.VertScrollBar().Visible);
  EXPECT_EQ(form.Owner(), nullptr);
  EXPECT_EQ(form.Parent(), nullptr);
  EXPECT_FALSE(form.OnMouseUp);
  EXPECT_FALSE(form.OnHelp);
}

TEST(Forms, ShowFiresOnCreateOnceThenOnShow)
{
  TForm form;
  QStringList events;
  form.OnCreate = [&events](TObject*) { events << "create"; };
  form.OnShow = [&events](TObject*) { events << "show"; };
  form.OnHide = [&events](TObject*) { events << "hide"; };
  form.Show();
  // Showing a form that is already visible adds no event; after Hide, Show fires OnShow again but
  // not OnCreate.
  form.Show();
  form.Hide();
  form.Show();
  EXPECT_EQ(events, QStringList({"create", "show", "hide", "show"}));
}

TEST(Forms, CloseFollowsTheActionOfOnClose)
{
  // When freed is true, the other two expectations are not checked, because no form is left to
  // ask.
  struct Case { TCloseAction action; bool visibleAfter; TWindowState state; bool freed; };
  const Case cases[] = {
    {caHide, false, wsNormal, false},
    {caNone, true, wsNormal, false},
    {caMinimize, true, wsMinimized, false},
    {caFree, true, wsNormal, true},
  };
  for (const Case& c : cases) {
    QPointer<TForm> form = new TForm;
    form->Show();
    form->OnClose = [&c](TObject*, TCloseAction& action) { action = c.action; };
    form->Close();
    // No event loop runs here, so deferred deletes are delivered by hand; otherwise the caFree row
    // would still find its form alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.isNull(), c.freed) << int(c.action);
    if (form) {
      EXPECT_EQ(form->Visible(), c.visibleAfter) << int(c.action);
      EXPECT_EQ(form->WindowState(), c.state) << int(c.action);
      delete form.data();
    }
  }
}

TEST(Forms, CloseQueryCanRefuse)
{
  TForm form;
  form.Show();
  form.OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
  form.Close();
  EXPECT_TRUE(form.Visible());
}

namespace {
// Stands in for the host's main window.
class TFakeMainWindow : public QObject
{
  Q_OBJECT
public:
  QStringList log;
  // Q_INVOKABLE puts the method in the meta-object, where it can be found by name on a plain
  // QObject.
  Q_INVOKABLE void AddDebugMsg(const QString& AMsg) { log << "debug:" + AMsg; }
  Q_INVOKABLE void SendWMMsg(const QString& AMsg) { log << "wm:" + AMsg; }
  Q_INVOKABLE int SendMsgToForm(quint64 AHandle, const QString& AMsg)
  {
    log << QString("form:%1:%2").arg(AHandle).arg(AMsg);
    // Differs from the -1 given when there is no receiver, so the test can tell that the result
    // came back from this call.
    return 7;
  }
};
}  // namespace

TEST(Application, WrappersCallTheMainWindowByName)
{
  TApplication app;
  EXPECT_FALSE(app.AddDebugMsg("lost"));
  EXPECT_FALSE(app.SendWMMsg("lost"));
  EXPECT_EQ(app.SendMsgToForm(1, "lost"), -1);

  TFakeMainWindow window;
  app.SetMainForm(&window);
  EXPECT_TRUE(app.AddDebugMsg("hello"));
  EXPECT_TRUE(app.SendWMMsg("monitor"));
  // The handle is 2^53 - 1, so narrowing it to 32 bits on the way would show in the log.
  EXPECT_EQ(app.SendMsgToForm(9007199254740991ull, "alert(1);"), 7);
  EXPECT_EQ(window.log, QStringList({"debug:hello", "wm:monitor", "form:9007199254740991:alert(1);"}));

  QObject other;  // a main form without the operations
  app.SetMainForm(&other);
  EXPECT_FALSE(app.AddDebugMsg("x"));
  EXPECT_EQ(app.SendMsgToForm(1, "x"), -1);
}

TEST(Application, ProcessWideObjectsAreCreatedOnce)
{
  EXPECT_EQ(Application(), Application());
  EXPECT_EQ(Screen(), Screen());
  EXPECT_STREQ(Application()->metaObject()->className(), "TApplication");
  EXPECT_STREQ(Screen()->metaObject()->className(), "TScreen");
}

TEST(Application, ProcessMessagesRunsPendingEvents)
{
  bool ran = false;
  // A queued call is posted instead of run at once, so ran stays false until ProcessMessages
  // delivers it.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
  Application()->ProcessMessages();
  EXPECT_TRUE(ran);
}

#include "forms_test.moc"

// The host's data for a form goes with the form, and setting new data frees the old.
TEST(Forms, HostDataIsOwnedByTheForm)
{
  // Counts destructions in a variable outside the object, which can still be read once the object
  // is gone.
  struct TCounted final : TFormHostData
  {
    explicit TCounted(int& AGone) : Gone(AGone) {}
    ~TCounted() override { ++Gone; }
    int& Gone;
  };
  int gone = 0;
  auto* form = new TForm(nullptr);
  EXPECT_EQ(form->HostData(), nullptr);
  auto* first = new TCounted(gone);
  form->SetHostData(first);
  EXPECT_EQ(form->HostData(), first);
  // Freeing the old data without comparing pointers would leave the form holding a deleted object
  // here.
  form->SetHostData(first);  // the same again: kept
  EXPECT_EQ(gone, 0);
  form->SetHostData(new TCounted(gone));
  EXPECT_EQ(gone, 1);
  // The first object went when it was replaced and the second goes with the form, hence 2; the
  // test deletes neither.
  delete form;
  EXPECT_EQ(gone, 2);
}
