/*
 * Each service call is logged first and then answered from a queue filled beforehand, so a test
 * scripts the answers, runs the code and reads the log. Boxes and the two pickers each have their
 * own queue, so the order matters only within one kind. One mutex guards the log, the queues and
 * the OpenUrl result.
 */
#include "tests/support/RecordingUiServices.h"

namespace zeltest {

namespace {
// The next scripted picker answer; an unscripted or cancelled picker answers nothing.
bool TakeAnswer(std::deque<std::optional<QString>> &answers, QString &out)
{
    // The caller holds fMutex. On false, `out` keeps its value.
    if (answers.empty())
        return false;
    std::optional<QString> answer = std::move(answers.front());
    // A cancelled answer is used up too, so the next picker gets the one after it.
    answers.pop_front();
    if (!answer)
        return false;
    out = *answer;
    return true;
}
} // namespace

void RecordingUiServices::QueueAnswer(int answer)
{
    std::lock_guard lock(fMutex);
    fAnswers.push_back(answer);
}

void RecordingUiServices::QueueFile(std::optional<QString> path)
{
    std::lock_guard lock(fMutex);
    fFiles.push_back(std::move(path));
}

void RecordingUiServices::QueueFolder(std::optional<QString> folder)
{
    std::lock_guard lock(fMutex);
    fFolders.push_back(std::move(folder));
}

void RecordingUiServices::SetOpenUrlResult(bool result)
{
    std::lock_guard lock(fMutex);
    fOpenUrlResult = result;
}

QList<RecordingUiServices::Call> RecordingUiServices::Calls() const
{
    std::lock_guard lock(fMutex);
    return fCalls;
}

QList<RecordingUiServices::Call> RecordingUiServices::Boxes() const
{
    QList<Call> boxes;
    // Calls() takes the lock and returns a copy. Locking here as well would deadlock, as
    // std::mutex is not recursive.
    for (const Call &c : Calls())
        if (c.kind == Kind::MessageBox)
            boxes << c;
    return boxes;
}

QStringList RecordingUiServices::BoxTexts() const
{
    QStringList texts;
    for (const Call &c : Boxes())
        texts << c.text;
    return texts;
}

void RecordingUiServices::Clear()
{
    // The OpenUrl result is not reset: a false set earlier still holds after Clear.
    std::lock_guard lock(fMutex);
    fCalls.clear();
    fAnswers.clear();
    fFiles.clear();
    fFolders.clear();
}

int RecordingUiServices::MessageBox(const QString &text, const QString &caption, unsigned flags)
{
    std::lock_guard lock(fMutex);
    fCalls.append({Kind::MessageBox, text, caption, flags, {}, {}});
    if (fAnswers.empty())
        return rtl::FirstButtonAnswer(flags);
    const int answer = fAnswers.front();
    fAnswers.pop_front();
    return answer;
}

bool RecordingUiServices::PickOpenFile(const rtl::TOpenFileRequest &request, QString &fileName)
{
    std::lock_guard lock(fMutex);
    fCalls.append({Kind::PickOpenFile, {}, request.Title, 0, request, {}});
    return TakeAnswer(fFiles, fileName);
}

bool RecordingUiServices::PickFolder(QString &folder, const QString &title)
{
    std::lock_guard lock(fMutex);
    // Logged before TakeAnswer, which may overwrite `folder`; the log must hold the folder the
    // picker opened on.
    fCalls.append({Kind::PickFolder, {}, title, 0, {}, folder});
    return TakeAnswer(fFolders, folder);
}

void RecordingUiServices::Beep(unsigned type)
{
    std::lock_guard lock(fMutex);
    fCalls.append({Kind::Beep, {}, {}, type, {}, {}});
}

bool RecordingUiServices::OpenUrl(const QString &url)
{
    std::lock_guard lock(fMutex);
    fCalls.append({Kind::OpenUrl, url, {}, 0, {}, {}});
    return fOpenUrlResult;
}

} // namespace zeltest
