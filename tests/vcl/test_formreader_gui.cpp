/*
 * Checks how form text becomes live components: parsing into a tree, building and filling objects
 * from it, settling references between modules, scaling for DPI, and undoing a read that fails.
 * Probe classes declared here publish one property per kind of value, so that a test can read the
 * result straight from their public fields. A typical test reads the sample form through the
 * fixture, which supplies the event handlers, then looks components up by name and compares them.
 * References into another module wait in a queue until that module is read, so the order of the
 * two reads decides what a test sees. The collection classes and access to published properties by
 * name are also tested, without any form text.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Collections.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WidgetBackend.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Names in the order their Loaded ran, shared by the probe classes below. It outlives each test,
// so SetUp empties it; otherwise the order check would see names left by the test before.
QStringList gLoaded;

class TProbeItem : public TCollectionItem {
    Q_GADGET
    Q_PROPERTY(QString Caption MEMBER fCaption)
    Q_PROPERTY(int Width MEMBER fWidth)
    ZEL_PUBLISHED_CLASS
public:
    // DisplayName() answers through this override, which is how the caption reaches the
    // notification log in the collection test.
    QString GetDisplayName() const override { return fCaption; }
    void Assign(const rtl::TPersistent *source) override
    {
        // The cast also gives null for a null source, so both that case and a foreign class go to
        // the base method. The caption and the width are the only state copied: a field added to
        // this class must be added here too, or a collection's Assign will lose it.
        auto *other = dynamic_cast<const TProbeItem *>(source);
        if (!other)
            return TCollectionItem::Assign(source);
        fCaption = other->fCaption;
        fWidth = other->fWidth;
    }
    QString fCaption;
    int fWidth = 64;
};

// Held by value inside TProbe and published through a getter with no setter. The reader therefore
// has to fill the existing object, property by property (Style.Color, Style.Radius), and can't
// replace it: the text "Style = 3" is refused.
class TProbeStyle : public rtl::TPersistent {
    Q_GADGET
    Q_PROPERTY(vcl::TColor Color MEMBER fColor)
    Q_PROPERTY(int Radius MEMBER fRadius)
    ZEL_PUBLISHED_CLASS
public:
    TColor fColor = clBtnFace;
    int fRadius = 8;
};

class TProbe;
using TProbeEvent = std::function<void(TProbe *)>;

// The main target of the reader. Its properties cover integers, booleans, floats, strings, string
// lists, enumerations, colours, a sub-object, a collection, component references and an event.
// Most are bound directly to a field; Count goes through a setter, so a test can tell in what
// state the write took place.
class TProbe : public rtl::TComponent, public IDefineProperties {
    Q_GADGET
public:
    // Q_ENUM gives the meta-object the names of the values. That is what lets the text "pkThird"
    // be turned into a value and back into text for the dump, and an unknown name such as pkQuatre
    // be refused.
    enum TProbeKind { pkFirst, pkSecond, pkThird };
    Q_ENUM(TProbeKind)
private:
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(bool Active MEMBER fActive)
    Q_PROPERTY(double Ratio MEMBER fRatio)
    Q_PROPERTY(QString Title MEMBER fTitle)
    Q_PROPERTY(QStringList Lines MEMBER fLines)
    Q_PROPERTY(TProbeKind Kind MEMBER fKind)
    Q_PROPERTY(vcl::TColor Color MEMBER fColor)
    Q_PROPERTY(TProbeStyle *Style READ Style)
    Q_PROPERTY(vcl::TCollection *Items READ Items)
    Q_PROPERTY(rtl::TComponent *Peer MEMBER fPeer)
    Q_PROPERTY(rtl::TComponent *Buddy MEMBER fBuddy)
    Q_PROPERTY(TProbe *Partner MEMBER fPartner)
    Q_PROPERTY(TProbeEvent OnFire READ Fire WRITE SetFire)
    ZEL_PUBLISHED_CLASS
public:
    using rtl::TComponent::TComponent;
    int Count() const { return fCount; }
    void SetCount(int v)
    {
        fCount = v;
        // Remembers the state of the last write only: true when both flags were set at that
        // moment. A write from ordinary code resets it to false.
        fCountWhileLoading = HasState(rtl::csLoading) && HasState(rtl::csReading);
    }
    TProbeStyle *Style() { return &fStyle; }
    TProbeEvent Fire() const { return OnFire; }
    void SetFire(TProbeEvent e) { OnFire = std::move(e); }
    TCollection *Items() { return &fItems; }
    void Loaded() override
    {
        rtl::TComponent::Loaded();
        gLoaded << Name();
    }
    // Files of an older release wrote "Legende" for Title.
    void DefineProperties(TFiler &filer) override
    {
        // Reached for a name that is not a published property. The prefix proves that the value
        // came this way and not through Title: "Legende = 'titre'" leaves "ancien:titre" in
        // fTitle. std::get throws if the value read is not a string.
        filer.DefineProperty(QStringLiteral("Legende"), [this](const TFormValue &v) {
            fTitle = QStringLiteral("ancien:") + std::get<QString>(v.Data);
        });
    }

    // The defaults are chosen to differ from zero or empty where possible and from what the sample
    // form writes for Sonde (7 against 42, pkSecond against pkThird). A property left out, cleared
    // or wrongly written can then be told apart.
    int fCount = 7;
    bool fCountWhileLoading = false;
    bool fActive = false;
    double fRatio = 0.25;
    QString fTitle = QStringLiteral("défaut");
    QStringList fLines{QStringLiteral("initiale")};
    TProbeKind fKind = pkSecond;
    TColor fColor = clBtnFace;
    TProbeStyle fStyle;
    TOwnedCollection<TProbeItem> fItems{this};
    // Plain pointers that own nothing. In the sample form Peer names a component of another module
    // and Buddy one declared later in the same form. Partner has the narrower type TProbe, so it
    // can be given a component of the wrong class.
    rtl::TComponent *fPeer = nullptr;
    rtl::TComponent *fBuddy = nullptr;
    TProbe *fPartner = nullptr;
    TProbeEvent OnFire;
};

// Root of the module that Peer points into. It doesn't override Loaded, so its own name is absent
// from gLoaded while that of its child Cible is there.
class TProbeModule : public rtl::TComponent {
public:
    using rtl::TComponent::TComponent;
};

// A windowed parent that logs its loading. As it is a component but not a TProbe, it also serves
// as the wrong class for Partner.
class TProbePanel : public TWinControl {
public:
    using TWinControl::TWinControl;
    void Loaded() override
    {
        TWinControl::Loaded();
        gLoaded << Name();
    }
};

// The form under test. It is not registered with the other classes because the tests create it
// themselves and hand it to the reader as the root; only the children are created from their class
// names.
class TFicheEssai : public TForm {
public:
    using TForm::TForm;
    void Loaded() override
    {
        TForm::Loaded();
        gLoaded << Name();
    }
};

// Reports the same density whatever the monitor, which makes the scaling test independent of the
// screen it runs on.
class FixedDpi : public IDpiProvider {
public:
    explicit FixedDpi(int dpi) : fDpi(dpi) {}
    int MonitorDpi(int) const override { return fDpi; }

private:
    int fDpi;
};

QString FormText(const QString &name)
{
    // ZEL_TEST_DATA has to be a string literal, since it is joined to the next one at compile
    // time. A file that can't be opened records a failure but doesn't stop the test, which goes on
    // with an empty text.
    QFile f(QStringLiteral(ZEL_TEST_DATA "/forms/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

class FormReaderTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The reader finds classes by the names given
    // here, and the sub-object and event types of TProbe are made known as well.
    static void SetUpTestSuite()
    {
        RegisterClass<TProbe>(QStringLiteral("TProbe"));
        RegisterClass<TProbeModule>(QStringLiteral("TProbeModule"));
        RegisterClass<TProbePanel>(QStringLiteral("TProbePanel"));
        RegisterPointerType<TProbeStyle>();
        RegisterEventType<TProbeEvent>();
    }
    void SetUp() override
    {
        gLoaded.clear();
        // The signature registered with a name counts as much as the name. BoutonValiderClick is a
        // TNotifyEvent, so assigning it to OnFire, a TProbeEvent, is refused although the method
        // exists. The handlers write to the fixture's counters and must not be called after the
        // test has ended.
        methods.Add<TNotifyEvent>(QStringLiteral("FicheCreate"), [this](TControl *) { ++created; });
        methods.Add<TNotifyEvent>(QStringLiteral("BoutonValiderClick"), [this](TControl *) { ++clicks; });
        methods.Add<TProbeEvent>(QStringLiteral("SondeFire"), [this](TProbe *) { ++fired; });
    }
    void TearDown() override
    {
        // A test that deletes the module itself must set the pointer back to null, or it would be
        // deleted twice here. Null is fine for the tests that never read the module.
        delete module;
        ResetForms();
        QCoreApplication::processEvents();
    }
    void ReadModule()
    {
        // Stored before the read, so that TearDown still deletes the module if the read throws.
        module = new TProbeModule();
        ReadFormResource(module, QStringLiteral("moduleessai")); // resource names are case-blind
    }
    // Reads the sample form unless given another text. It doesn't read the module first: without
    // ReadModule, the form's reference to Cible stays pending. ReadFormText connects OnCreate but
    // doesn't call it, unlike InitForm.
    TFicheEssai *ReadFiche(const QString &text = FormText(QStringLiteral("FicheEssai.dfm")))
    {
        auto *fiche = new TFicheEssai();
        ReadFormText(fiche, text, methods);
        return fiche;
    }

    TMethodTable methods;
    TProbeModule *module = nullptr;
    int created = 0, clicks = 0, fired = 0;
};

} // namespace

// Works on the parsed tree alone, so class names and properties need not exist: nothing is created
// or looked up.
TEST(FormFileTest, ParsesEveryKindOfValue)
{
    const TFormObject root = ParseFormText(QStringLiteral(
        "object Racine: TForm\n"
        "  A = -12\n  B = $FFFFFFFF\n  C = 1.5E2\n  D = 'l''a'#233'té' + \n   ' fin'\n"
        "  E.F = [x, Y]\n  G = []\n  H = ('un' 2 trois)\n  I = {0aFF 10}\n"
        "  J = <\n    item\n      K = 1\n    end\n    item\n    end>\n"
        "  L = Module.Composant\n"
        "  object TTimer\n  end\n"
        "  inherited Enfant: TPanel [2]\n  end\n"
        "end\n"));
    EXPECT_EQ(root.Name, "Racine");
    ASSERT_EQ(root.Properties.size(), 10);
    const auto &p = root.Properties;
    EXPECT_EQ(std::get<qint64>(p[0].Value.Data), -12);
    EXPECT_EQ(std::get<qint64>(p[1].Value.Data), -1); // the 32-bit pattern
    EXPECT_EQ(std::get<double>(p[2].Value.Data), 150.0);
    // Four rules in one value: a doubled quote stands for one, #233 is the character é, pieces
    // that touch are joined, and a plus sign carries the string on to the next line.
    EXPECT_EQ(std::get<QString>(p[3].Value.Data), QStringLiteral("l'aété fin"));
    EXPECT_EQ(p[4].Name, "E.F");
    EXPECT_EQ(std::get<TFormSet>(p[4].Value.Data).Names, QStringList({"x", "Y"}));
    EXPECT_TRUE(std::get<TFormSet>(p[5].Value.Data).Names.isEmpty());
    EXPECT_EQ(p[6].Value.ToText(), "('un' 2 trois)");
    // Spaces between hexadecimal digits and their case don't matter. The length is passed
    // explicitly so that the expected bytes are exactly three.
    EXPECT_EQ(std::get<QByteArray>(p[7].Value.Data), QByteArray("\x0a\xff\x10", 3));
    const auto &items = std::get<TFormCollection>(p[8].Value.Data);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].Properties.size(), 1);
    EXPECT_TRUE(items[1].Properties.isEmpty());
    EXPECT_EQ(std::get<TFormIdent>(p[9].Value.Data).Name, "Module.Composant");
    ASSERT_EQ(root.Children.size(), 2);
    // With a single word after "object", that word is the class and the name stays empty.
    EXPECT_TRUE(root.Children[0].Name.isEmpty());
    EXPECT_EQ(root.Children[0].ClassName, "TTimer");
    EXPECT_EQ(root.Children[1].Kind, TFormObjectKind::Inherited);
    EXPECT_EQ(root.Children[1].Line, 20);
}

TEST(FormFileTest, MalformedTextIsRefusedWithItsLine)
{
    // One fault per row: an open string, a missing end, an odd number of hexadecimal digits, a
    // digit that isn't one, no equals sign, a second root, no comma in a set, a character code
    // above 65535, and a wrong keyword. For the missing end the line is 3, just past the last line
    // of text, since that is where the parser runs out.
    const struct {
        const char *text;
        int line;
    } cases[] = {
        {"object A: TForm\n  Caption = 'ouverte\nend\n", 2},
        {"object A: TForm\n  Left = 1\n", 3},
        {"object A: TForm\n  Data = {ABC}\nend\n", 2},
        {"object A: TForm\n  Data = {AZ}\nend\n", 2},
        {"object A: TForm\n  Left 1\nend\n", 2},
        {"object A: TForm\nend\nobject B: TForm\nend\n", 3},
        {"object A: TForm\n  S = [a b]\nend\n", 2},
        {"object A: TForm\n  C = #70000\nend\n", 2},
        {"objet A: TForm\nend\n", 1},
    };
    for (const auto &c : cases) {
        try {
            ParseFormText(QString::fromUtf8(c.text));
            ADD_FAILURE() << c.text;
        } catch (const rtl::EReadError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("ligne %1 :").arg(c.line))) << e.Message().toStdString();
        }
    }
}

TEST_F(FormReaderTest, ReadsTheTreeWithNestedPanelsCollectionsSubObjectsEventsAndReferences)
{
    // The module comes first so that Sonde.Peer can be settled during the form's own read, leaving
    // no reference pending at the end.
    ReadModule();
    TFicheEssai *fiche = ReadFiche();
    // once each, in creation order, the root first (the module's own come before)
    EXPECT_EQ(gLoaded.join(u' '), "Cible FicheEssai FondHaut FondInterieur Sonde Suivante");

    EXPECT_EQ(fiche->Name(), "FicheEssai");
    EXPECT_EQ(fiche->Caption(), "Fiche d'essai");
    EXPECT_EQ(fiche->ClientWidth(), 300);
    EXPECT_EQ(fiche->BorderStyle(), bsNone);
    EXPECT_EQ(fiche->Color(), clWhite);
    EXPECT_EQ(fiche->Font().Name(), "Calibri");
    EXPECT_EQ(fiche->Font().Height(), -13);
    EXPECT_EQ(fiche->Font().Style(), TFontStyles(fsBold));
    ASSERT_TRUE(fiche->OnCreate);
    // Called by hand: the counter is 1 afterwards, which also shows that the read itself didn't
    // fire the event.
    fiche->OnCreate(fiche);
    EXPECT_EQ(created, 1);

    auto *haut = FormComponent<TProbePanel>(fiche, QStringLiteral("FondHaut"));
    // The name is written in lower case on purpose, as component lookup ignores case.
    auto *interieur = FormComponent<TProbePanel>(fiche, QStringLiteral("fondinterieur"));
    auto *bouton = FormComponent<TButton>(fiche, QStringLiteral("BoutonValider"));
    EXPECT_EQ(haut->Parent(), fiche);
    EXPECT_EQ(interieur->Parent(), haut);
    EXPECT_EQ(bouton->Parent(), interieur);
    // Parent and owner differ: the button sits in the inner panel, but every component read
    // belongs to the form, which is why FormComponent can find it there whatever its depth.
    EXPECT_EQ(bouton->Owner(), fiche);
    EXPECT_EQ(haut->Align(), alTop);
    EXPECT_EQ(interieur->Anchors(), TAnchors(akLeft | akTop | akRight));
    EXPECT_EQ(interieur->Margins().Left(), 5);
    EXPECT_EQ(interieur->Margins().Top(), 3); // omitted: the constructor's
    EXPECT_EQ(bouton->BoundsRect(), Bounds(4, 4, 80, 24));
    EXPECT_TRUE(bouton->Default());
    EXPECT_EQ(bouton->ModalResult(), 1);
    ASSERT_TRUE(bouton->OnClick);
    bouton->OnClick(bouton);
    EXPECT_EQ(clicks, 1);

    auto *sonde = FormComponent<TProbe>(fiche, QStringLiteral("Sonde"));
    EXPECT_EQ(sonde->fCount, 42);
    // Count was written while the component was both loading and reading; the next check shows
    // that the loading state has ended by the time the read returns.
    EXPECT_TRUE(sonde->fCountWhileLoading);
    EXPECT_FALSE(sonde->HasState(rtl::csLoading));
    EXPECT_TRUE(sonde->fActive);
    EXPECT_EQ(sonde->fRatio, 1.5);
    EXPECT_EQ(sonde->fTitle, QStringLiteral("Ligne été suite"));
    EXPECT_EQ(sonde->fLines, QStringList({"un", "l'autre"}));
    EXPECT_EQ(sonde->fKind, TProbe::pkThird);
    EXPECT_EQ(sonde->fColor, TColor(0x112233));
    EXPECT_EQ(sonde->fStyle.fColor, clRed);
    EXPECT_EQ(sonde->fStyle.fRadius, 4);
    ASSERT_EQ(sonde->fItems.Count(), 2);
    EXPECT_EQ(sonde->fItems.Items(0)->DisplayName(), "Un");
    EXPECT_EQ(sonde->fItems.Items(0)->fWidth, 10);
    // The second item omits Width and keeps the 64 of TProbeItem.
    EXPECT_EQ(sonde->fItems.Items(1)->fWidth, 64);
    EXPECT_EQ(sonde->fPeer, module->FindComponent(QStringLiteral("Cible")));
    EXPECT_EQ(sonde->fBuddy, fiche->FindComponent(QStringLiteral("Suivante"))); // declared after it
    ASSERT_TRUE(sonde->OnFire);
    sonde->OnFire(sonde);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(PendingFixupCount(), 0);
}

TEST_F(FormReaderTest, AFormBuiltFromItsResourceRunsOnCreateOnce)
{
    ReadModule();
    auto *fiche = new TFicheEssai();
    // Finds the text by resource name, reads it and then fires OnCreate, hence the count of 1
    // without any call from the test. A name with no resource raises EReadError.
    InitForm(fiche, QStringLiteral("FicheEssai"), methods);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(FormComponent<TProbe>(fiche, QStringLiteral("Sonde"))->fPeer, module->FindComponent(QStringLiteral("Cible")));
    EXPECT_THROW(InitForm(new TFicheEssai(), QStringLiteral("Absente")), rtl::EReadError);
}

TEST_F(FormReaderTest, OmittedPropertiesKeepTheirConstructorValues)
{
    TFicheEssai *fiche = ReadFiche();
    auto *suivante = FormComponent<TProbe>(fiche, QStringLiteral("Suivante"));
    // Expected values come from a fresh object and not from constants, so changing a default in
    // TProbe doesn't break this test. The button below is compared in the same way.
    const TProbe fresh;
    EXPECT_EQ(suivante->fCount, fresh.fCount);
    EXPECT_EQ(suivante->fTitle, fresh.fTitle);
    EXPECT_EQ(suivante->fLines, fresh.fLines);
    EXPECT_EQ(suivante->fKind, fresh.fKind);
    EXPECT_EQ(suivante->fColor, fresh.fColor);
    EXPECT_EQ(suivante->fStyle.fRadius, fresh.fStyle.fRadius);
    EXPECT_EQ(suivante->fItems.Count(), 0);
    EXPECT_FALSE(suivante->OnFire);
    const TButton plain;
    auto *bouton = FormComponent<TButton>(fiche, QStringLiteral("BoutonValider"));
    EXPECT_EQ(bouton->Cancel(), plain.Cancel());
    EXPECT_EQ(bouton->TabStop(), plain.TabStop());
    EXPECT_EQ(bouton->Visible(), plain.Visible());
}

TEST_F(FormReaderTest, TwoReadsGiveTheSameDump)
{
    ReadModule();
    // The dump writes references as names (ModuleEssai.Cible) and handlers as a fixed word, never
    // as addresses; two separate forms can therefore give equal text. The module has to be read
    // first for Peer to have a name to show.
    const QString first = DumpComponent(ReadFiche());
    const QString second = DumpComponent(ReadFiche());
    EXPECT_EQ(first, second);
    for (const char *line : {"Sonde.Peer = ModuleEssai.Cible", "Sonde.Items[1].Caption = 'Deux'", "Sonde.Kind = pkThird",
                             "Sonde.Style.Color = clRed", "FondInterieur.Anchors = [akLeft, akTop, akRight]",
                             "BoutonValider.OnClick = (méthode)", "Suivante.OnFire = nil", "FicheEssai.Font.Style = [fsBold]"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(line))) << line << "\n" << first.toStdString();
}

TEST_F(FormReaderTest, AReferenceToAModuleReadLaterIsFixedUpThenAndForgottenWithItsForm)
{
    TFicheEssai *fiche = ReadFiche();
    auto *sonde = FormComponent<TProbe>(fiche, QStringLiteral("Sonde"));
    EXPECT_EQ(sonde->fPeer, nullptr);
    // Only Peer waits. Buddy points inside the same form and is settled before the read returns.
    EXPECT_EQ(PendingFixupCount(), 1);
    ReadModule();
    EXPECT_EQ(sonde->fPeer, module->FindComponent(QStringLiteral("Cible")));
    EXPECT_EQ(PendingFixupCount(), 0);

    delete module;
    // Needed by TearDown, which would otherwise delete the module again.
    module = nullptr;
    TFicheEssai *other = ReadFiche();
    EXPECT_EQ(PendingFixupCount(), 1);
    delete other; // its waiting reference goes with it
    EXPECT_EQ(PendingFixupCount(), 0);
    // Reading the module once more would settle any entry left in the queue; the deleted form must
    // have none, or its freed memory would be written to.
    ReadModule();
}

TEST_F(FormReaderTest, AWaitingReferenceOfTheWrongClassIsDroppedWithoutCostingTheOthers)
{
    // Both references wait for a module called ModuleX, with the unsuitable one first, so that its
    // failure comes before the valid one is handled.
    TFicheEssai *fiche = ReadFiche(QStringLiteral("object F: TFicheEssai\n  object S: TProbe\n    Partner = ModuleX.Panneau\n"
                                                  "    Peer = ModuleX.Bonne\n  end\nend\n"));
    EXPECT_EQ(PendingFixupCount(), 2);
    auto *other = new TProbeModule();
    // The error surfaces while the module is being read, not the form, since only then is the
    // class of Panneau known. The bad entry is dropped from the queue and not tried again: the
    // count ends at 0 and Partner stays null.
    EXPECT_THROW(ReadFormText(other, QStringLiteral("object ModuleX: TProbeModule\n  object Panneau: TProbePanel\n  end\n"
                                                    "  object Bonne: TProbe\n  end\nend\n")),
                 rtl::EReadError);
    auto *sonde = FormComponent<TProbe>(fiche, QStringLiteral("S"));
    EXPECT_EQ(sonde->fPeer, other->FindComponent(QStringLiteral("Bonne")));
    EXPECT_EQ(sonde->fPartner, nullptr);
    EXPECT_EQ(PendingFixupCount(), 0);
    // Not stored in the fixture's pointer, so TearDown wouldn't delete it.
    delete other;
}

TEST(FormFileTest, NestingIsLimitedWithTheLineWhereItGoesTooDeep)
{
    // Puts all the levels on the second line, so the expected line is 2 however deep the nesting.
    // With a depth of 2 and brackets the value is "((1))".
    const auto nested = [](int depth, const QString &open, const QString &close) {
        return QStringLiteral("object A: TForm\n  V = ") + open.repeated(depth) + QStringLiteral("1") +
               close.repeated(depth) + QStringLiteral("\nend\n");
    };
    const auto objects = [](int depth) {
        return QStringLiteral("object A: TForm\n").repeated(depth) + QStringLiteral("end\n").repeated(depth);
    };
    const QString item = QStringLiteral("<item V = ");
    const QString itemEnd = QStringLiteral(" end>");
    const struct {
        QString text;
        int line; // 0: read
    } cases[] = {
        {nested(3500, QStringLiteral("("), QStringLiteral(")")), 2},
        {nested(3500, item, itemEnd), 2},
        {objects(3500), 201},
        {nested(150, QStringLiteral("("), QStringLiteral(")")), 0},
        {nested(150, item, itemEnd), 0},
        {objects(150), 0},
    };
    for (const auto &c : cases) {
        try {
            ParseFormText(c.text);
            EXPECT_EQ(c.line, 0) << c.text.left(40).toStdString();
        } catch (const rtl::EReadError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("ligne %1 : imbrication").arg(c.line))) << e.Message().toStdString();
        }
    }
}

TEST_F(FormReaderTest, ErrorsNameThePlaceAndLeaveNothingHalfRead)
{
    const struct {
        const char *body;
        const char *message;
    } cases[] = {
        {"  object S: TProbe\n    Inconnue = 1\n  end\n", "Erreur de lecture de S.Inconnue à la ligne 3 : la propriété n'existe pas"},
        {"  object S: TProbe\n    Kind = pkQuatre\n  end\n", "Erreur de lecture de S.Kind à la ligne 3 : valeur pkQuatre incorrecte"},
        {"  object S: TProbe\n    Count = 'dix'\n  end\n", "Erreur de lecture de S.Count à la ligne 3 : valeur 'dix' incorrecte"},
        {"  object S: TProbe\n    Count = 4294967296\n  end\n", "valeur 4294967296 incorrecte"},
        {"  object S: TProbe\n    Color = clRouge\n  end\n", "valeur clRouge incorrecte"},
        {"  object S: TProbe\n    OnFire = Absente\n  end\n", "méthode Absente introuvable"},
        {"  object S: TProbe\n    OnFire = BoutonValiderClick\n  end\n", "valeur BoutonValiderClick incorrecte"},
        {"  object S: TProbe\n    Style = 3\n  end\n", "S.Style à la ligne 3"},
        {"  object S: TInconnue\n  end\n", "Erreur de lecture de S à la ligne 2 : classe TInconnue introuvable"},
        {"  object S: TProbe\n  end\n  object s: TProbe\n  end\n", "ligne 4"},
        {"  object S: TProbe\n    Partner = P\n  end\n  object P: TProbePanel\n  end\n", "S.Partner à la ligne 3 : valeur P incorrecte"},
        {"  inherited Absent: TProbe\n  end\n", "composant hérité Absent introuvable"},
        // positions and sizes beyond window coordinates once overflowed the geometry
        {"  object B: TButton\n    Left = 2147483647\n  end\n", "B.Left à la ligne 3 : valeur 2147483647 incorrecte"},
        {"  object B: TButton\n    ClientWidth = 32768\n  end\n", "B.ClientWidth à la ligne 3 : valeur 32768 incorrecte"},
        {"  object B: TButton\n    Top = -32769\n  end\n", "valeur -32769 incorrecte"},
        {"  object B: TButton\n    Margins.Left = 99999\n  end\n", "B.Margins.Left à la ligne 3"},
        {"  object B: TButton\n    Font.Height = -2147483648\n  end\n", "B.Font.Height à la ligne 3"},
        {"  object B: TButton\n    Constraints.MaxWidth = $7FFFFFF\n  end\n", "B.Constraints.MaxWidth"},
    };
    for (const auto &c : cases) {
        auto *fiche = new TFicheEssai();
        const QString text = QStringLiteral("object F: TFicheEssai\n") + QString::fromUtf8(c.body) + QStringLiteral("end\n");
        try {
            ReadFormText(fiche, text, methods);
            ADD_FAILURE() << c.body;
        } catch (const rtl::EReadError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
        // A failed read removes the children it had created and its pending references, but the
        // root belongs to the caller, who still has to delete it.
        EXPECT_EQ(fiche->ComponentCount(), 0) << c.body;
        EXPECT_EQ(fiche->ControlCount(), 0) << c.body;
        EXPECT_EQ(PendingFixupCount(), 0);
        delete fiche;
    }
    // Loaded waits until the whole tree has been read without error, so none of the failed reads
    // may have called it, even for components that were complete.
    EXPECT_TRUE(gLoaded.isEmpty());
}

TEST_F(FormReaderTest, OlderPropertyNamesAreReadThroughTheClassHook)
{
    TFicheEssai *fiche = ReadFiche(QStringLiteral("object F: TFicheEssai\n  object S: TProbe\n    Legende = 'titre'\n  end\nend\n"));
    EXPECT_EQ(FormComponent<TProbe>(fiche, QStringLiteral("S"))->fTitle, "ancien:titre");
    // FormComponent throws both for a component of another class and for a missing name, so the
    // tests use its result without checking for null.
    EXPECT_THROW(FormComponent<TButton>(fiche, QStringLiteral("S")), rtl::EReadError);
    EXPECT_THROW(FormComponent<TProbe>(fiche, QStringLiteral("Absent")), rtl::EReadError);
}

TEST_F(FormReaderTest, AFormWrittenAtAnotherDpiIsBroughtToItsOwnOnce)
{
    // Written at 120 and brought to 96, so every length is multiplied by 0.8: 500 becomes 400, and
    // 10, 20, 100, 50 become 8, 16, 80, 40. A second pass would give a width of 320.
    TFicheEssai *fiche = ReadFiche(QStringLiteral(
        "object F: TFicheEssai\n  BorderStyle = bsNone\n  ClientWidth = 500\n  ClientHeight = 250\n  PixelsPerInch = 120\n"
        "  object P: TProbePanel\n    Left = 10\n    Top = 20\n    Width = 100\n    Height = 50\n  end\nend\n"));
    EXPECT_EQ(fiche->PixelsPerInch(), 96);
    EXPECT_EQ(fiche->ClientWidth(), 400);
    EXPECT_EQ(FormComponent<TProbePanel>(fiche, QStringLiteral("P"))->BoundsRect(), Bounds(8, 16, 80, 40));
}

TEST_F(FormReaderTest, AFormReadAt96AndShownAt144ScalesOnce)
{
    FixedDpi dpi144(144);
    // Installed before the read, yet the form stays at 96 until it is shown: Show is what brings
    // it to the monitor's density.
    IDpiProvider *former = Screen().SetDpiProvider(&dpi144);
    TFicheEssai *fiche = ReadFiche();
    auto *bouton = FormComponent<TButton>(fiche, QStringLiteral("BoutonValider"));
    EXPECT_EQ(bouton->Width(), 80); // reading does not scale a 96 DPI file for a 96 DPI form
    fiche->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(fiche)->windowHandle()));
    QCoreApplication::processEvents();
    EXPECT_EQ(fiche->PixelsPerInch(), 144);
    EXPECT_EQ(fiche->ClientWidth(), 450);
    EXPECT_EQ(bouton->BoundsRect(), Bounds(6, 6, 120, 36));
    // The factor is 1.5, and -13 gives -19.5, which is rounded away from zero to -20.
    EXPECT_EQ(fiche->Font().Height(), -20);
    fiche->Hide();
    fiche->Show();
    // Showing the form again must not scale it again; that would give 180.
    EXPECT_EQ(bouton->Width(), 120);
    ResetForms();
    Screen().SetDpiProvider(former);
}

TEST(CollectionTest, NotifiesAndUpdatesItsOwner)
{
    QStringList log;
    // Logs both hooks in the order they are called. The base class receives the function that
    // makes new items, so every item is a TProbeItem and the casts below are valid.
    struct TLogged : TCollection {
        QStringList *log;
        explicit TLogged(QStringList *l) : TCollection([] { return new TProbeItem(); }), log(l) {}
        void Update(TCollectionItem *item) override
        {
            *log << (item ? QStringLiteral("update ") + item->DisplayName() : QStringLiteral("update all"));
        }
        void Notify(TCollectionItem *item, TCollectionNotification action) override
        {
            *log << QStringLiteral("notify %1 %2").arg(int(action)).arg(item->ID());
        }
    } c(&log);
    auto *a = static_cast<TProbeItem *>(c.Add());
    a->fCaption = QStringLiteral("a");
    auto *b = static_cast<TProbeItem *>(c.Add());
    EXPECT_EQ(log, QStringList({"notify 0 0", "update all", "notify 0 1", "update all"}));
    log.clear();

    // Between these calls each item is still announced at once by Notify; only Update is held back
    // and then sent a single time for the whole group.
    c.BeginUpdate();
    c.Add();
    c.Add();
    c.EndUpdate();
    EXPECT_EQ(log, QStringList({"notify 0 2", "notify 0 3", "update all"}));
    log.clear();

    b->SetIndex(99); // clamped to the last place
    EXPECT_EQ(b->Index(), 3);
    EXPECT_EQ(a->Index(), 0);
    // After the move the identifiers stand in the order 0, 2, 3, 1, so position 1 holds the item
    // with identifier 2. The first "update all" in the log comes from the move, the other two
    // entries from the deletion.
    c.Delete(1);
    EXPECT_EQ(log, QStringList({"update all", "notify 2 2", "update all"}));
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.FindItemID(1), b);
    EXPECT_EQ(c.Add()->ID(), 4); // identifiers are never reused
    EXPECT_THROW(c.Items(4), rtl::EListError);
    EXPECT_THROW(c.Items(-1), rtl::EListError);

    log.clear();
    delete a; // an item deleted on its own leaves its collection
    EXPECT_EQ(log, QStringList({"notify 2 0", "update all"}));
    EXPECT_EQ(c.Count(), 3);

    // Extract detaches the item without deleting it, so b remains usable and belongs to the test
    // until SetCollection puts it back. It returns at the end: two items were left, so its index
    // is 2.
    c.Extract(b);
    EXPECT_EQ(b->Collection(), nullptr);
    EXPECT_EQ(b->Index(), -1);
    b->SetCollection(&c);
    EXPECT_EQ(b->Index(), 2);
}

TEST(CollectionTest, AssignCopiesItemByItem)
{
    TOwnedCollection<TProbeItem> source, target;
    source.Add()->fCaption = QStringLiteral("x");
    source.Add()->fWidth = 3;
    // An item already in the target, to show that Assign replaces the content and doesn't add to
    // it: the count ends at 2, not 3.
    target.Add();
    int updates = 0;
    // Connected after the Add above, so it counts Assign alone, which must send one update
    // whatever the number of items.
    target.OnUpdate = [&](TCollection &, TCollectionItem *) { ++updates; };
    target.Assign(&source);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target.Items(0)->fCaption, "x");
    EXPECT_EQ(target.Items(1)->fWidth, 3);
    EXPECT_EQ(updates, 1);
    TProbeStyle style;
    EXPECT_THROW(target.Assign(&style), rtl::EConvertError);
}

#include "test_formreader_gui.moc"

TEST_F(FormReaderTest, OrdinalsAndSubObjectsByPropertyName)
{
    TProbe probe;
    struct Row {
        const char *name;
        qint64 value;
        bool written;
    };
    // Integers, booleans, enumerations and colours accept an ordinal. A string, a float, a
    // sub-object or an unknown name returns false, and the title is checked afterwards to be
    // untouched.
    const Row rows[] = {
        {"Count", 12, true},        {"Active", 1, true},          {"Kind", TProbe::pkThird, true},
        {"Color", clRed, true},     {"Title", 3, false},          {"Ratio", 3, false},
        {"Missing", 3, false},      {"Style", 3, false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(WritePublishedOrdinal(&probe, QString::fromLatin1(r.name), r.value), r.written) << r.name;
    EXPECT_EQ(probe.fCount, 12);
    EXPECT_TRUE(probe.fActive);
    EXPECT_EQ(probe.fKind, TProbe::pkThird);
    EXPECT_EQ(probe.fColor, clRed);
    EXPECT_EQ(probe.fTitle, "défaut");
    EXPECT_FALSE(WritePublishedOrdinal(nullptr, u"Count", 1));

    // The name is matched without regard to case. A property that isn't an object, an unknown name
    // and a null instance all give null and raise nothing.
    EXPECT_EQ(PublishedObject(&probe, u"style"), probe.Style());
    EXPECT_EQ(PublishedObject(&probe, u"Count"), nullptr);
    EXPECT_EQ(PublishedObject(&probe, u"Missing"), nullptr);
    EXPECT_EQ(PublishedObject(nullptr, u"Style"), nullptr);
}
