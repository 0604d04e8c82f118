#pragma once
// Regular expressions over PCRE2 (16-bit code units, so QString texts are matched in place),
// in PCRE's own syntax with UTF and Unicode properties on (\d, \s and \w know Unicode).
// A compiled expression is read-only: it may be shared and matched from any thread.
#include <QString>

#include <memory>

namespace rtl {

class TRegEx {
public:
    // An invalid pattern raises EArgumentException with PCRE's message and offset.
    explicit TRegEx(const QString &pattern);
    ~TRegEx();
    TRegEx(const TRegEx &) = delete;
    TRegEx &operator=(const TRegEx &) = delete;

    struct TMatch {
        bool Success = false;
        qsizetype Index = 0; // 0-based
        qsizetype Length = 0;
    };
    // The first match from `start` on; with `notEmpty`, the first one that takes at least
    // one character.
    TMatch Match(const QString &text, qsizetype start = 0, bool notEmpty = false) const;
    // Every match replaced by `replacement` (taken literally).
    QString Replace(const QString &text, const QString &replacement) const;

    // `text` with every character written as an escape, to stand for itself inside a
    // pattern or a character class.
    static QString Escape(const QString &text);

private:
    struct Code;
    std::unique_ptr<Code> fCode;
};

} // namespace rtl
