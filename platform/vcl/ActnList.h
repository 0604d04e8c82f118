#pragma once
// Actions: a command with its caption, state and image, shared by the controls linked to
// it. An action's change reaches each linked control through its link, which applies it
// only while the control still shows the action's former value (a control given its own
// caption keeps it). Clicking a linked control without its own OnClick runs the action.
#include "platform/rtl/Component.h"

#include <QList>
#include <QString>
#include <functional>

namespace vcl {

class TBasicAction;
class TControl;
class TCustomImageList;
class TCustomActionList;

class TBasicActionLink {
public:
    TBasicActionLink() = default;
    virtual ~TBasicActionLink();
    TBasicActionLink(const TBasicActionLink &) = delete;
    TBasicActionLink &operator=(const TBasicActionLink &) = delete;
    TBasicAction *Action() const { return fAction; }
    void SetAction(TBasicAction *action);
    // Runs the action's Execute; false without an action.
    virtual bool Execute();
    virtual bool Update();
    // The action changed (or went): the client takes it over.
    std::function<void(TBasicAction *)> OnChange;

protected:
    friend class TBasicAction;
    virtual void Change();

private:
    TBasicAction *fAction = nullptr;
};

class TBasicAction : public rtl::TComponent {
public:
    explicit TBasicAction(rtl::TComponent *owner = nullptr);
    ~TBasicAction() override;
    // OnExecute, when set; true when something ran.
    virtual bool Execute();
    virtual bool Update();
    std::function<void(TBasicAction *sender)> OnExecute;
    std::function<void(TBasicAction *sender)> OnUpdate;
    const QList<TBasicActionLink *> &Clients() const { return fClients; }

protected:
    friend class TBasicActionLink;
    // Tells every link that the action changed.
    void Change();

private:
    QList<TBasicActionLink *> fClients;
};

class TCustomAction : public TBasicAction {
public:
    explicit TCustomAction(rtl::TComponent *owner = nullptr);
    ~TCustomAction() override;
    QString Caption() const { return fCaption; }
    void SetCaption(const QString &v);
    bool Checked() const { return fChecked; }
    // Checking an action of a group (GroupIndex > 0) unchecks the others of its list.
    void SetChecked(bool v);
    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool v);
    int GroupIndex() const { return fGroupIndex; }
    void SetGroupIndex(int v);
    QString Hint() const { return fHint; }
    void SetHint(const QString &v);
    int ImageIndex() const { return fImageIndex; }
    void SetImageIndex(int v);
    bool Visible() const { return fVisible; }
    void SetVisible(bool v);
    bool AutoCheck() const { return fAutoCheck; }
    void SetAutoCheck(bool v) { fAutoCheck = v; }
    TCustomActionList *ActionList() const { return fActionList; }
    void SetActionList(TCustomActionList *list);
    // Only an enabled action runs; AutoCheck toggles Checked first.
    bool Execute() override;

private:
    QString fCaption;
    QString fHint;
    bool fChecked = false;
    bool fEnabled = true;
    bool fVisible = true;
    bool fAutoCheck = false;
    int fGroupIndex = 0;
    int fImageIndex = -1;
    TCustomActionList *fActionList = nullptr;
    friend class TCustomActionList;
};

class TAction : public TCustomAction {
public:
    using TCustomAction::TCustomAction;
};

class TCustomActionList : public rtl::TComponent {
public:
    explicit TCustomActionList(rtl::TComponent *owner = nullptr);
    ~TCustomActionList() override;
    TCustomImageList *Images() const { return fImages; }
    void SetImages(TCustomImageList *images) { fImages = images; }
    int ActionCount() const { return int(fActions.size()); }
    TCustomAction *Actions(int index) const { return fActions.at(index); }

private:
    friend class TCustomAction;
    QList<TCustomAction *> fActions;
    TCustomImageList *fImages = nullptr;
};

class TActionList : public TCustomActionList {
public:
    using TCustomActionList::TCustomActionList;
};

// A link that knows a custom action's properties. Each IsXLinked says whether the client
// follows the action for X (the client shows the action's value); each SetX applies a new
// value when linked. The base applies nothing.
class TActionLink : public TBasicActionLink {
public:
    virtual bool IsCaptionLinked() const;
    virtual bool IsCheckedLinked() const;
    virtual bool IsEnabledLinked() const;
    virtual bool IsGroupIndexLinked() const;
    virtual bool IsHintLinked() const;
    virtual bool IsImageIndexLinked() const;
    virtual bool IsVisibleLinked() const;
    virtual void SetCaption(const QString &) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetGroupIndex(int) {}
    virtual void SetHint(const QString &) {}
    virtual void SetImageIndex(int) {}
    virtual void SetVisible(bool) {}

protected:
    TCustomAction *CustomAction() const;
};

// The link of a control: caption, enabled state, hint and visibility follow the action.
class TControlActionLink : public TActionLink {
public:
    explicit TControlActionLink(TControl *client) { AssignClient(client); }
    TControl *Client() const { return fClient; }
    bool IsCaptionLinked() const override;
    bool IsEnabledLinked() const override;
    bool IsHintLinked() const override;
    bool IsVisibleLinked() const override;
    void SetCaption(const QString &v) override;
    void SetEnabled(bool v) override;
    void SetHint(const QString &v) override;
    void SetVisible(bool v) override;

protected:
    virtual void AssignClient(TControl *client) { fClient = client; }

private:
    TControl *fClient = nullptr;
};

} // namespace vcl
