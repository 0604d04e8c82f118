/*
 * Checks the component tree: ownership and destruction order, naming rules, notifications between
 * components, state flags, Assign and the published properties. TProbe carries most of this by
 * writing each notification and its own destruction to logs held by the test, which stay readable
 * after the probe is gone. TSource and TDest serve the Assign test, where one class knows how to
 * copy from the other but not the reverse. Since owners free what they own, a test deletes only
 * roots, or components it wants to see leave early.
 */
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"

#include <QMetaProperty>
#include <gtest/gtest.h>
#include <vector>

using namespace rtl;

namespace {

// Records what it is told, and its own destruction, in a shared log.
class TProbe : public TComponent {
    // A Q_GADGET declared in a .cpp needs the moc output included at the end of that same .cpp, or
    // its meta-object stays undefined.
    Q_GADGET
    ZEL_PUBLISHED_CLASS
public:
    // Names are stored instead of pointers, because the components are often freed before the log
    // is read.
    struct Event {
        QString listener;
        QString about;
        TOperation operation;
    };
    TProbe(TComponent *owner, const QString &name, std::vector<Event> *log = nullptr,
           QStringList *destroyed = nullptr)
        : TComponent(owner), fLog(log), fDestroyed(destroyed)
    {
        // The name is set once the base constructor has run, so a notification logged about this
        // probe during base construction carries an empty name. A test that counts insertions by
        // name must therefore create the probe without an owner and insert it afterwards.
        SetName(name);
    }
    ~TProbe() override
    {
        // Runs ahead of the base destructor, so name and state can still be read, and an owner
        // logs itself before the components its base part frees. The suffix tells whether
        // csDestroying was already set.
        if (fDestroyed)
            *fDestroyed << Name() + (HasState(csDestroying) ? "+" : "-");
    }
    void Notification(TComponent *component, TOperation operation) override
    {
        if (fLog)
            fLog->push_back({Name(), component->Name(), operation});
        // The base call passes the news on to owned components; without it Styler would not hear
        // of Sibling through Form1.
        TComponent::Notification(component, operation);
    }

private:
    // Neither log belongs to the probe, and both must outlive it, since the destructor and late
    // notifications still write to them.
    std::vector<Event> *fLog;
    QStringList *fDestroyed;
};

class TSource : public TPersistent {
    Q_GADGET
    ZEL_PUBLISHED_CLASS
public:
    int value = 7;
};

class TDest : public TPersistent {
    Q_GADGET
    ZEL_PUBLISHED_CLASS
public:
    int value = 0;
    void Assign(const TPersistent *source) override
    {
        // A null source also fails this cast and goes to the base class, which raises the error
        // naming nil.
        if (auto *s = dynamic_cast<const TSource *>(source)) {
            value = s->value;
            return;
        }
        TPersistent::Assign(source);
    }
};

int Count(const std::vector<TProbe::Event> &log, const QString &listener, const QString &about, TOperation op)
{
    int n = 0;
    for (const auto &e : log)
        n += e.listener == listener && e.about == about && e.operation == op;
    return n;
}

} // namespace

TEST(Component, OwnerFreesWhatItOwnsAndOwnedLeaveTheirOwner)
{
    QStringList destroyed;
    auto *form = new TProbe(nullptr, "Fiche", nullptr, &destroyed);
    auto *a = new TProbe(form, "A", nullptr, &destroyed);
    auto *b = new TProbe(form, "B", nullptr, &destroyed);
    new TProbe(form, "C", nullptr, &destroyed);
    ASSERT_EQ(form->ComponentCount(), 3);
    EXPECT_EQ(form->Components(1), b);
    EXPECT_EQ(b->ComponentIndex(), 1);
    EXPECT_EQ(a->Owner(), form);
    EXPECT_THROW(form->Components(3), EListError);

    delete b;
    // C has moved from index 2 to 1, so indexes held across a deletion no longer point at the same
    // component.
    ASSERT_EQ(form->ComponentCount(), 2);
    EXPECT_EQ(form->FindComponent("b"), nullptr);
    EXPECT_EQ(form->Components(1)->Name(), "C");

    // Moving a component to another owner takes it out of the first.
    TComponent other;
    // From here on A is freed by the local variable other, which goes before the destroyed list
    // declared above it.
    other.InsertComponent(a);
    EXPECT_EQ(a->Owner(), &other);
    EXPECT_EQ(form->ComponentCount(), 1);

    // FreeAndNil marks the owner and what it owns as destroying before any destructor runs;
    // the owned are freed last first.
    destroyed.clear();
    TProbe *doomed = form;
    FreeAndNil(doomed);
    EXPECT_EQ(doomed, nullptr);
    // B was deleted and A moved away, so C is all the form still owns. The form comes first
    // because its own destructor body runs before its base part.
    EXPECT_EQ(destroyed, QStringList({"Fiche+", "C+"}));
    EXPECT_EQ(other.ComponentCount(), 1);
}

TEST(Component, NamesAreIdentifiersAndUniqueUnderOneOwner)
{
    struct Row {
        const char *name;
        bool valid;
    } rows[] = {
        {"Bouton1", true}, {"_interne", true}, {"Éditeur", true}, {"", true},
        {"1Bouton", false}, {"Bou ton", false}, {"Bou-ton", false}, {"a.b", false},
    };
    for (const Row &row : rows) {
        // A fresh component for each row, so that an empty name afterwards proves the refused one
        // was not stored.
        TComponent c;
        if (row.valid) {
            EXPECT_NO_THROW(c.SetName(row.name)) << row.name;
            EXPECT_EQ(c.Name(), row.name);
        } else {
            try {
                c.SetName(row.name);
                ADD_FAILURE() << row.name;
            } catch (const EComponentError &e) {
                EXPECT_EQ(e.Message(), QString("'%1' n'est pas un nom de composant correct").arg(row.name));
            }
            EXPECT_EQ(c.Name(), "");
        }
    }

    TComponent form;
    auto *first = new TProbe(&form, "Bouton");
    auto *second = new TProbe(&form, "Autre");
    try {
        second->SetName("BOUTON");
        ADD_FAILURE() << "duplicate accepted";
    } catch (const EComponentError &e) {
        EXPECT_EQ(e.Message(), "Un composant nommé BOUTON existe déjà");
    }
    EXPECT_EQ(second->Name(), "Autre");
    // A change of case of its own name is no clash, nor is the same name elsewhere.
    EXPECT_NO_THROW(first->SetName("BOUTON"));
    TComponent otherForm;
    EXPECT_NO_THROW(new TProbe(&otherForm, "Bouton"));
    EXPECT_EQ(form.FindComponent("bouton"), first);
    EXPECT_EQ(form.FindComponent(""), nullptr);

    // An insertion that would clash is refused and leaves the component where it was.
    TComponent *stranger = otherForm.FindComponent("Bouton");
    // The form already holds BOUTON, which equals Bouton when case is ignored. The clash has to be
    // found before the component leaves its old owner, or it would end up with none.
    EXPECT_THROW(form.InsertComponent(stranger), EComponentError);
    EXPECT_EQ(stranger->Owner(), &otherForm);
}

TEST(Component, FreeNotificationReachesListenersAndNothingDangles)
{
    std::vector<TProbe::Event> log;
    auto *form1 = new TProbe(nullptr, "Form1", &log);
    auto *form2 = new TProbe(nullptr, "Form2", &log);
    auto *styler = new TProbe(form1, "Styler", &log);
    // Created without an owner and inserted once named, so that the opInsert events below carry
    // the name Sibling.
    auto *sibling = new TProbe(nullptr, "Sibling", &log);
    form1->InsertComponent(sibling);
    auto *button = new TProbe(form2, "Button", &log);
    EXPECT_EQ(Count(log, "Form1", "Sibling", opInsert), 1);
    EXPECT_EQ(Count(log, "Styler", "Sibling", opInsert), 1); // the owner forwards to its own

    // A component of another owner listens to the styler.
    styler->FreeNotification(button);
    // A registration marks both sides, which is how either one, when freed first, can be taken off
    // the other's list.
    EXPECT_TRUE(styler->HasState(csFreeNotification));
    EXPECT_TRUE(button->HasState(csFreeNotification));
    log.clear();
    delete styler;
    EXPECT_EQ(Count(log, "Button", "Styler", opRemove), 1);
    EXPECT_EQ(Count(log, "Sibling", "Styler", opRemove), 1); // siblings hear it through the owner
    EXPECT_FALSE(button->HasState(csFreeNotification));

    // A registration taken back tells nothing; a listener freed first leaves nothing behind.
    auto *s2 = new TProbe(form1, "S2", &log);
    s2->FreeNotification(button);
    s2->RemoveFreeNotification(button);
    auto *s3 = new TProbe(form1, "S3", &log);
    s3->FreeNotification(button);
    log.clear();
    // S2 was deregistered and S3 was not, so the two counts below differ although both had
    // registered the same way.
    delete button; // s3 hears of it and forgets it
    EXPECT_EQ(Count(log, "S3", "Button", opRemove), 1);
    EXPECT_EQ(Count(log, "S2", "Button", opRemove), 0);
    EXPECT_FALSE(s3->HasState(csFreeNotification));
    // Under the sanitizer, a list still pointing at the freed button would show here.
    delete s2;
    delete s3;
    delete form2;

    // Same owner: no registration is needed, the owner tells everyone.
    auto *a = new TProbe(form1, "A", &log);
    sibling->FreeNotification(a);
    // The flag stays off because both belong to Form1, which already tells its components about a
    // removal.
    EXPECT_FALSE(a->HasState(csFreeNotification));
    log.clear();
    delete a;
    EXPECT_EQ(Count(log, "Sibling", "A", opRemove), 1);
    delete form1;
}

TEST(Component, ReadingAndDesigningStates)
{
    TComponent form;
    auto *child = new TComponent(&form);
    form.BeginReading();
    EXPECT_TRUE(form.HasState(csLoading) && form.HasState(csReading));
    form.EndReading();
    // EndReading clears csReading alone; csLoading stays until Loaded is called. Comparing the
    // whole set, not one flag, shows that nothing else is left behind.
    EXPECT_EQ(form.ComponentState(), TComponentState(csLoading));
    form.Loaded();
    EXPECT_EQ(form.ComponentState(), TComponentState());

    form.SetDesigning(true);
    EXPECT_TRUE(child->HasState(csDesigning));
    auto *late = new TComponent(&form);
    EXPECT_TRUE(late->HasState(csDesigning)); // a designing owner passes it on
    form.SetDesigning(false);
    EXPECT_FALSE(child->HasState(csDesigning));
}

TEST(Component, AssignFallsBackToTheSourceThenFails)
{
    TSource source;
    TDest dest;
    dest.Assign(&source);
    EXPECT_EQ(dest.value, 7);

    struct Case {
        const TPersistent *source;
        TPersistent *target;
        QString message;
    };
    TSource other;
    // The message names the source first and the target second. The last row shows that two
    // objects of one class are not copied by default either: without an Assign of its own, TSource
    // refuses its own kind.
    const Case cases[] = {
        {&dest, &source, "Impossible d'assigner un TDest à un TSource"},
        {nullptr, &dest, "Impossible d'assigner un nil à un TDest"},
        {&other, &source, "Impossible d'assigner un TSource à un TSource"},
    };
    for (const Case &c : cases) {
        try {
            c.target->Assign(c.source);
            ADD_FAILURE() << c.message.toStdString();
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(Component, PublishedPropertiesAreReachableThroughTheMetaObject)
{
    TComponent form;
    TProbe probe(&form, "Avant");
    const QMetaObject *meta = probe.MetaObject();
    EXPECT_EQ(probe.ClassName(), "TProbe");
    EXPECT_EQ(form.ClassName(), "TComponent");
    // TProbe declares neither property itself; the lookup by name also searches the inherited
    // ones, and gives -1 when nothing matches.
    const int nameIndex = meta->indexOfProperty("Name");
    const int tagIndex = meta->indexOfProperty("Tag");
    ASSERT_GE(nameIndex, 0);
    ASSERT_GE(tagIndex, 0);
    // A reader writes through the setters, so the usual checks apply.
    EXPECT_TRUE(meta->property(nameIndex).writeOnGadget(&probe, QString("Apres")));
    EXPECT_TRUE(meta->property(tagIndex).writeOnGadget(&probe, qlonglong(42)));
    EXPECT_EQ(probe.Name(), "Apres");
    EXPECT_EQ(probe.Tag(), 42);
    EXPECT_EQ(meta->property(nameIndex).readOnGadget(&probe).toString(), "Apres");
}

#include "test_component.moc"
