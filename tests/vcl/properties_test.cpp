// What the meta-object system tells about the classes: names, published properties, class chain.
#include <vnVcl.h>

#include <QMetaProperty>
#include <gtest/gtest.h>

namespace {
// An application's own main form, as application modules declare it.
class TForm1 : public TForm
{
  Q_OBJECT
public:
  // The button is both owned by and placed on the form, so the form frees it. Q_OBJECT gives the
  // class its own meta-object; without it className would answer "TForm".
  explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
  {
    Button1 = vnCreate<TButton>(this, this, "Button1");
  }
  TButton* Button1;
};

// indexOfProperty also searches the base classes and gives -1 for an unknown name, so inherited
// properties count as published.
bool publishes(const QObject& o, const char* name)
{
  return o.metaObject()->indexOfProperty(name) >= 0;
}

// Climbs from the most derived class until superClass returns null, which happens after QObject.
QStringList chain(const QMetaObject* mo)
{
  QStringList out;
  for (; mo; mo = mo->superClass())
    out << mo->className();
  return out;
}
}  // namespace

TEST(Properties, ClassNamesAreTheDesignerNames)
{
  TForm1 form;
  EXPECT_STREQ(form.metaObject()->className(), "TForm1");
  EXPECT_STREQ(form.Button1->metaObject()->className(), "TButton");
  EXPECT_EQ(chain(form.metaObject()),
            QStringList({"TForm1", "TForm", "TCustomForm", "TWinControl", "TControl", "TComponent", "QObject"}));
  // The temporary lives until the end of the full expression, long enough for its meta-object to
  // be walked.
  EXPECT_EQ(chain(TLabel().metaObject()), QStringList({"TLabel", "TGraphicControl", "TControl", "TComponent", "QObject"}));
  EXPECT_EQ(chain(TTimer().metaObject()), QStringList({"TTimer", "TComponent", "QObject"}));
  EXPECT_EQ(chain(TMainMenu().metaObject()), QStringList({"TMainMenu", "TMenu", "TComponent", "QObject"}));
  // Only the first two names are compared, which leaves the rest of the chain open.
  EXPECT_EQ(chain(TTabSheet().metaObject()).mid(0, 2), QStringList({"TTabSheet", "TWinControl"}));
}

TEST(Properties, FormsPublishTheFormMarkersAndControlsDoNot)
{
  TForm1 form;
  for (const char* p : {"FormStyle", "WindowState", "PrintScale", "WindowMenu", "VertScrollBar", "HelpFile",
                        "HelpContext", "HelpKeyword", "TipMode", "ScreenSnap", "SnapBuffer", "AlphaBlend",
                        "DockSite", "ParentFont", "ParentCustomHint", "Hint", "Caption", "Name", "Color"})
    EXPECT_TRUE(publishes(form, p)) << p;

  TButton button;
  for (const char* p : {"FormStyle", "WindowState", "PrintScale", "WindowMenu"})
    EXPECT_FALSE(publishes(button, p)) << p;
  EXPECT_TRUE(publishes(button, "HelpKeyword"));
  EXPECT_TRUE(publishes(button, "ParentCustomHint"));

  // A timer descends straight from TComponent, so it lacks the help and hint properties that the
  // button has.
  TTimer timer;
  EXPECT_FALSE(publishes(timer, "HelpKeyword"));
  EXPECT_FALSE(publishes(timer, "ParentCustomHint"));
  EXPECT_TRUE(publishes(timer, "Interval"));
}

TEST(Properties, ChannelMembersReadAndWriteThroughTheMetaObjectSystem)
{
  TForm1 form;
  // Needs more than 32 bits. A path through int would keep only 0x12345678, and the comparisons
  // would fail.
  const qint64 wide = qint64(0x7FFFFFFF12345678);
  EXPECT_TRUE(form.setProperty("HelpContext", wide));
  EXPECT_EQ(form.HelpContext(), wide);
  EXPECT_EQ(form.property("HelpContext").toLongLong(), wide);

  EXPECT_TRUE(form.setProperty("TipMode", QVariant::fromValue(tipOpen)));
  EXPECT_EQ(form.TipMode(), tipOpen);
  EXPECT_EQ(form.property("TipMode").value<TTipMode>(), tipOpen);
  EXPECT_TRUE(form.setProperty("TipMode", "tipDontCare"));  // enum names convert too
  EXPECT_EQ(form.TipMode(), tipDontCare);

  // Font() hands out a reference, so these edits change the form itself. Reading the property
  // afterwards yields a TFont copy that must already contain them.
  form.Font().Color = clRed;
  form.Font().Style << fsBold;
  const TFont font = form.property("Font").value<TFont>();
  EXPECT_EQ(font.Color, clRed);
  EXPECT_TRUE(font.Style.Contains(fsBold));
  EXPECT_FALSE(font.Style.Contains(fsItalic));

  // The scroll bar works the same way: a change made through the accessor shows in the value read
  // by property name.
  form.VertScrollBar().Visible = false;
  EXPECT_FALSE(form.property("VertScrollBar").value<TControlScrollBar>().Visible);

  // Writing the published Name has to update the QObject name too, as SetName does.
  EXPECT_TRUE(form.setProperty("Name", "Form1"));
  EXPECT_EQ(form.Name(), "Form1");
  EXPECT_EQ(form.objectName(), "Form1");
  // Read as a signed int because clBtnFace is negative.
  EXPECT_EQ(form.property("Color").toInt(), clBtnFace);
  EXPECT_LT(clBtnFace, 0);  // system colours carry the sign bit
}

TEST(Properties, ShiftStateIsABitSet)
{
  TShiftState s;
  EXPECT_TRUE(s.Empty());
  // Each member sets one bit: ssAlt is bit 1 and ssLeft is bit 3, so the value is 2 + 8 = 10.
  // Taking ssAlt out leaves 8, the same as a set built from ssLeft alone.
  s << ssAlt << ssLeft;
  EXPECT_TRUE(s.Contains(ssAlt));
  EXPECT_FALSE(s.Contains(ssShift));
  EXPECT_EQ(s.ToInt(), (1u << 1) | (1u << 3));
  s >> ssAlt;
  EXPECT_EQ(s, TShiftState(ssLeft));
  // ssShift and ssCtrl occupy bits 0 and 2, giving 1 + 4 = 5.
  EXPECT_EQ(TShiftState({ssShift, ssCtrl}).ToInt(), 0b101u);
}

#include "properties_test.moc"
