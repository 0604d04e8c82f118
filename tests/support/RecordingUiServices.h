#pragma once
// A scripted stand-in for the UI services: tests queue the answers and read back every
// call, with its texts and flags. An unscripted box answers its first button, an
// unscripted picker answers nothing, as in VERYSILENT mode.
#include "platform/rtl/UiServices.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <mutex>
#include <optional>

namespace zeltest {

class RecordingUiServices : public rtl::IUiServices {
public:
    enum class Kind { MessageBox, PickOpenFile, PickFolder, Beep, OpenUrl };
    struct Call {
        Kind kind;
        QString text;     // box text, URL
        QString caption;  // box caption, picker title
        unsigned flags = 0;
        rtl::TOpenFileRequest request; // open-file picker
        QString folder;   // folder picker: the folder it opened on
    };

    // Answers in the order the boxes come.
    void QueueAnswer(int answer);
    // Picker answers: a path, or nullopt for a cancelled picker.
    void QueueFile(std::optional<QString> path);
    void QueueFolder(std::optional<QString> folder);
    void SetOpenUrlResult(bool result);

    QList<Call> Calls() const;
    QList<Call> Boxes() const;
    // The boxes' texts, in order.
    QStringList BoxTexts() const;
    void Clear();

    int MessageBox(const QString &text, const QString &caption, unsigned flags) override;
    bool PickOpenFile(const rtl::TOpenFileRequest &request, QString &fileName) override;
    bool PickFolder(QString &folder, const QString &title) override;
    void Beep(unsigned type) override;
    bool OpenUrl(const QString &url) override;

private:
    mutable std::mutex fMutex;
    std::deque<int> fAnswers;
    std::deque<std::optional<QString>> fFiles;
    std::deque<std::optional<QString>> fFolders;
    bool fOpenUrlResult = true;
    QList<Call> fCalls;
};

} // namespace zeltest
