// The messages of the update manager's pipe: decoding never hangs or crashes, and what a
// message decodes to is built and decoded again to the same values.
#include "installer/ProtocoleCommGestionMAJ.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString message = zelfuzz::Text(data, size);
    QUuid guid;
    std::int32_t config = 0, version = 0, commun = 0, offline = 0, erreur = 0;
    bool succes = false;
    if (DecoderMessageInstall(message, guid, config, version, commun, offline, succes, erreur)) {
        QUuid g2;
        std::int32_t c2 = 0, v2 = 0, m2 = 0, o2 = 0, e2 = 0;
        bool s2 = false;
        const QString built = ConstruireMessageInstall(guid, config, version, commun, offline, succes, erreur);
        zelfuzz::Check(DecoderMessageInstall(built, g2, c2, v2, m2, o2, s2, e2), "a built message decodes");
        zelfuzz::Check(g2 == guid && c2 == config && v2 == version && o2 == offline && s2 == succes && e2 == erreur,
                       "a built message gives its values back");
        // The common version is compared apart because it does not always survive the trip: 12
        // comes back as 12, but 0 and -5 both come back as -1. A change to how the message is
        // built must keep that mapping or change this check.
        zelfuzz::Check(m2 == (commun > 0 ? commun : -1), "the common version comes back when above zero");
    }
    // The same text is offered to the second decoder whatever the first one answered. It reuses
    // guid, config and succes, which is possible because the install checks are finished with them
    // by now.
    if (DecoderMessageUninstall(message, guid, config, succes)) {
        QUuid g2;
        std::int32_t c2 = 0;
        bool s2 = false;
        zelfuzz::Check(DecoderMessageUninstall(ConstruireMessageUninstall(guid, config, succes), g2, c2, s2),
                       "a built message decodes");
        zelfuzz::Check(g2 == guid && c2 == config && s2 == succes, "a built message gives its values back");
    }
    return 0;
}
