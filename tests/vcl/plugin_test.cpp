// A real application module, built by this test build and loaded from disk.
#include <vnVcl.h>
#include <vorna/vnApp.h>

#include <QMetaType>
#include <QPointer>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {
class TLogWindow : public QObject
{
  Q_OBJECT
public:
  QStringList log;
  Q_INVOKABLE void AddDebugMsg(const QString& AMsg) { log << AMsg; }
};

// One load, one instance, one unload; returns what the instance did.
void runInstance(TLogWindow& window)
{
  void* module = dlopen(VCL_TEST_APP, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto load = reinterpret_cast<TVNLoad>(dlsym(module, "vnLoad"));
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(dlsym(module, "vnDirectInteraction"), nullptr);

  const int before = Screen()->FormCount();
  Application()->SetMainForm(&window);
  QPointer<TForm> form = load(R"({"db":[]})", nullptr, Application(), Screen());
  ASSERT_FALSE(form.isNull());

  // The form is registered and found by its handle, with the module's own class.
  EXPECT_EQ(Screen()->FormCount(), before + 1);
  EXPECT_EQ(Screen()->FindFormByHandle(form->Handle()), form.data());
  EXPECT_STREQ(form->metaObject()->className(), "TForm1");
  EXPECT_STREQ(form->metaObject()->superClass()->className(), "TForm");
  EXPECT_EQ(form->Hint(), R"({"db":[]})");
  EXPECT_EQ(form->WindowState(), wsMaximized);
  EXPECT_EQ(window.log.value(0), "loaded TForm1");

  // Controls reached the way the engine and the renderers reach them.
  auto* button = qobject_cast<TButton*>(form->FindComponent("BUTTON1"));
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(button->Parent()->metaObject()->className(), "TPanel");
  ASSERT_TRUE(button->OnClick);
  button->Click();
  EXPECT_EQ(form->FindComponent("label1")->property("Caption").toString(), "clicked 1 by Button1");
  EXPECT_EQ(form->TipMode(), tipOpen);
  form->FindComponent("edit1")->setProperty("Text", "typed");
  EXPECT_EQ(form->FindComponent("label1")->property("Caption").toString(), "typed");
  EXPECT_NE(qobject_cast<TTimer*>(form->FindComponent("Timer1")), nullptr);
  EXPECT_EQ(qobject_cast<TMainMenu*>(form->FindComponent("MainMenu1"))->Items()->Items(0)->Caption(), "File");

  form->Free();
  EXPECT_EQ(Screen()->FormCount(), before);
  Application()->SetMainForm(nullptr);

  ASSERT_EQ(dlclose(module), 0);
#ifndef __SANITIZE_ADDRESS__  // the sanitizer runtime keeps closed modules mapped
  // Built with -fno-gnu-unique, the module really leaves the process.
  EXPECT_EQ(dlopen(VCL_TEST_APP, RTLD_NOW | RTLD_NOLOAD), nullptr);
#endif
}
}  // namespace

TEST(Plugin, AppModuleLoadsCreatesItsFormAndUnloads)
{
  TLogWindow window;
  runInstance(window);
  // Qt's type registry holds nothing of the unloaded module: the enum it used still resolves.
  const QMetaType t = QMetaType::fromName("Vcl::TWindowState");
  ASSERT_TRUE(t.isValid());
  EXPECT_STREQ(t.name(), "Vcl::TWindowState");
  TForm form;
  EXPECT_TRUE(form.setProperty("WindowState", QVariant::fromValue(wsMinimized)));
  EXPECT_EQ(form.property("WindowState").value<TWindowState>(), wsMinimized);

  // A second load of the same file runs fresh module code again.
  TLogWindow again;
  runInstance(again);
}

#include "plugin_test.moc"
