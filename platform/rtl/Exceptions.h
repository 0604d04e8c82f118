/*
 * Pairs each exception's QString message with a UTF-8 copy, so the same text serves Qt code and
 * callers that know only std::exception. One macro produces the derived classes, which inherit the
 * constructor and report their own name, so catching a base such as EStreamError also takes its
 * descendants. The constants in `texts` are templates: the raising code fills %1 and %2 with
 * QString::arg before it builds the exception, since the constructor stores its message as given.
 */
#pragma once
// The runtime's exception hierarchy. Every exception carries a French message, as the
// Delphi runtime's did; `ClassName` gives the Delphi class name that traces and the
// application's exception box show.
#include <QString>
#include <exception>

namespace rtl {

class Exception : public std::exception {
public:
    // `message` is moved away first, so fUtf8 has to be built from fMessage and not from the
    // parameter. This relies on fMessage being declared before fUtf8, because members are
    // initialised in declaration order.
    explicit Exception(QString message) : fMessage(std::move(message)), fUtf8(fMessage.toUtf8()) {}
    ~Exception() override = default;

    const QString &Message() const noexcept { return fMessage; }
    // Both members change together, otherwise Message() and what() would disagree. A pointer
    // obtained earlier from what() must not be used after this call.
    void SetMessage(const QString &message) { fMessage = message; fUtf8 = message.toUtf8(); }
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    // The pointer belongs to the exception and lasts until SetMessage or destruction.
    const char *what() const noexcept override { return fUtf8.constData(); }

private:
    QString fMessage;
    // Kept as a member because what() returns a raw pointer: the bytes of a temporary toUtf8()
    // would be gone before the caller read them.
    QByteArray fUtf8;
};

// #Name turns the class name into its text, so the class and its ClassName cannot drift apart.
// `using Base::Base` passes on the explicit QString constructor, which lets any of these classes
// be raised with just a text. The macro supplies the closing semicolon itself.
#define ZEL_RTL_EXCEPTION(Name, Base)                                                     \
    class Name : public Base {                                                            \
    public:                                                                               \
        using Base::Base;                                                                 \
        QString ClassName() const override { return QStringLiteral(#Name); }              \
    };

// A base must be listed before the classes that name it. The order of the bases decides what a
// handler catches: EDivByZero falls under EIntError but EZeroDivide under EMathError, so a handler
// for one branch misses the other.
ZEL_RTL_EXCEPTION(EAbort, Exception)
ZEL_RTL_EXCEPTION(EConvertError, Exception)
ZEL_RTL_EXCEPTION(EArgumentException, Exception)
ZEL_RTL_EXCEPTION(EArgumentOutOfRangeException, EArgumentException)
ZEL_RTL_EXCEPTION(EInvalidCast, Exception)
ZEL_RTL_EXCEPTION(EInvalidOperation, Exception)
ZEL_RTL_EXCEPTION(EListError, Exception)
ZEL_RTL_EXCEPTION(EStringListError, EListError)
ZEL_RTL_EXCEPTION(EStreamError, Exception)
ZEL_RTL_EXCEPTION(EFCreateError, EStreamError)
ZEL_RTL_EXCEPTION(EFOpenError, EStreamError)
ZEL_RTL_EXCEPTION(EReadError, EStreamError)
ZEL_RTL_EXCEPTION(EWriteError, EStreamError)
ZEL_RTL_EXCEPTION(EInOutError, Exception)
ZEL_RTL_EXCEPTION(EIniFileException, Exception)
ZEL_RTL_EXCEPTION(EIntError, Exception)
ZEL_RTL_EXCEPTION(EDivByZero, EIntError)
ZEL_RTL_EXCEPTION(ERangeError, EIntError)
ZEL_RTL_EXCEPTION(EIntOverflow, EIntError)
ZEL_RTL_EXCEPTION(EMathError, Exception)
ZEL_RTL_EXCEPTION(EZeroDivide, EMathError)
ZEL_RTL_EXCEPTION(EInvalidOp, EMathError)
ZEL_RTL_EXCEPTION(EOverflow, EMathError)
ZEL_RTL_EXCEPTION(EUnderflow, EMathError)
ZEL_RTL_EXCEPTION(EOSError, Exception)
ZEL_RTL_EXCEPTION(EThread, Exception)
ZEL_RTL_EXCEPTION(EComponentError, Exception)
ZEL_RTL_EXCEPTION(ENotSupportedException, Exception)

// The French texts of the runtime errors that the library's callers see.
namespace texts {
// `inline` gives the whole program one object for each text, although many sources include this
// header.
inline const QString InvalidInteger = QStringLiteral("'%1' n'est pas une valeur entière correcte");
inline const QString InvalidFloat = QStringLiteral("'%1' n'est pas une valeur en virgule flottante correcte");
inline const QString InvalidGUID = QStringLiteral("'%1' n'est pas une valeur GUID correcte");
inline const QString InvalidDate = QStringLiteral("'%1' n'est pas une date correcte");
inline const QString InvalidDateTime = QStringLiteral("'%1' n'est pas une date et heure correcte");
inline const QString InvalidTime = QStringLiteral("'%1' n'est pas une heure correcte");
inline const QString DateEncodeError = QStringLiteral("Argument incorrect pour le codage de date");
inline const QString TimeEncodeError = QStringLiteral("Argument incorrect pour le codage de l'heure");
inline const QString InvalidCast = QStringLiteral("Transtypage de classe incorrect");
inline const QString ZeroDivide = QStringLiteral("Division en virgule flottante par zéro");
inline const QString DivByZero = QStringLiteral("Division par zéro");
inline const QString InvalidOp = QStringLiteral("Opération en virgule flottante incorrecte");
inline const QString Overflow = QStringLiteral("Débordement de virgule flottante");
inline const QString IntOverflow = QStringLiteral("Débordement d'entier");
inline const QString RangeError = QStringLiteral("Erreur de vérification d'étendue");
inline const QString ListIndexError = QStringLiteral("Index de liste hors limites (%1)");
inline const QString DuplicateString = QStringLiteral("Liste de chaînes n'autorise pas de doublons");
inline const QString SortedListError = QStringLiteral("Opération non autorisée sur une liste de chaînes triée");
// Two markers: fill them with arg(a, b) in a single pass. With chained calls, a file name that
// itself contains "%2" would have that part replaced by the second argument.
inline const QString FCreateError = QStringLiteral("Impossible de créer le fichier \"%1\". %2");
inline const QString FOpenError = QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2");
inline const QString ReadError = QStringLiteral("Erreur de lecture du flux");
inline const QString WriteError = QStringLiteral("Erreur d'écriture du flux");
inline const QString IniFileWriteError = QStringLiteral("Impossible d'écrire dans %1");
inline const QString OperationAborted = QStringLiteral("Opération abandonnée");
// %1 is the kind of object being assigned and %2 the kind that receives it, so the order of the
// arguments matters.
inline const QString AssignError = QStringLiteral("Impossible d'assigner un %1 à un %2");
inline const QString DuplicateName = QStringLiteral("Un composant nommé %1 existe déjà");
inline const QString InvalidName = QStringLiteral("'%1' n'est pas un nom de composant correct");
inline const QString ThreadStartError = QStringLiteral("Impossible d'appeler Start sur un thread en cours d'exécution ou suspendu");
inline const QString ThreadCreateError = QStringLiteral("Erreur de création de thread : %1");
inline const QString ThreadFreeOnTerminateWait = QStringLiteral("Impossible d'attendre un thread qui se libère lui-même à la fin");
inline const QString ThreadSelfWait = QStringLiteral("Un thread ne peut pas s'attendre lui-même");
} // namespace texts

} // namespace rtl
