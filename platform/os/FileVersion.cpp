/*
 * Finds a 52-byte fixed version record inside a program file by walking its headers by hand. A
 * lookup opens the file, wraps it in a bounds-checked reader and tries the PE layout, then the ELF
 * one; each parser gives up on its own magic bytes when the format is not its own. Both fetch
 * whole blocks through the reader, pick numbers out of them by offset and end in the same
 * signature check. The running program's own record needs no file: it is copied from the note
 * linked into it.
 */
#include "platform/os/FileVersion.h"

#include <QFile>

#include <cstring>
#include <optional>

// Written by VersionNote.cpp.in into every program.
extern "C" const unsigned char zel_version_note[];

namespace os {

namespace {

// Bounds what a size field in the file can make us allocate: larger PE resource blocks are
// refused, larger ELF notes skipped.
constexpr qint64 kMaxResourceBytes = 64 * 1024 * 1024;

// Holds only a reference, so the QFile must be open already and outlive it. The size is taken
// once, at construction.
class Reader {
public:
    explicit Reader(QFile &file) : fFile(file), fSize(file.size()) {}
    qint64 size() const { return fSize; }
    // Bytes at [offset, offset+count), or nothing when they are not all inside the file.
    std::optional<QByteArray> at(qint64 offset, qint64 count)
    {
        // The order matters: with offset known to be at most fSize, the subtraction cannot go
        // negative, whereas offset + count could overflow.
        if (offset < 0 || count < 0 || offset > fSize || count > fSize - offset || !fFile.seek(offset))
            return std::nullopt;
        QByteArray data = fFile.read(count);
        if (data.size() != count)
            return std::nullopt;
        return data;
    }

private:
    QFile &fFile;
    qint64 fSize;
};

// Copies with memcpy because fields may lie at unaligned offsets. On false, `out` keeps its
// previous value.
template <typename T>
bool get(const QByteArray &data, qint64 offset, T &out)
{
    if (offset < 0 || offset > data.size() || qint64(sizeof(T)) > data.size() - offset)
        return false;
    std::memcpy(&out, data.constData() + offset, sizeof(T));
    return true;
}

// Fills `info` before the signature is checked, so on false it may hold unrelated bytes.
bool fixedRecord(const QByteArray &data, qint64 offset, VS_FIXEDFILEINFO &info)
{
    return get(data, offset, info) && info.dwSignature == VS_FFI_SIGNATURE;
}

// A PE file's version resource: RT_VERSION, its first name, its first language.
bool readPe(Reader &r, VS_FIXEDFILEINFO &info)
{
    auto dos = r.at(0, 64);
    quint32 peOffset = 0;
    if (!dos || !dos->startsWith("MZ") || !get(*dos, 0x3C, peOffset))
        return false;
    // 4 signature bytes and the 20-byte COFF header.
    auto coff = r.at(peOffset, 24);
    quint16 sections = 0, optionalSize = 0;
    if (!coff || !coff->startsWith(QByteArray("PE\0\0", 4)) || !get(*coff, 6, sections) || !get(*coff, 20, optionalSize))
        return false;
    auto optional = r.at(qint64(peOffset) + 24, optionalSize);
    quint16 magic = 0;
    if (!optional || !get(*optional, 0, magic))
        return false;
    // The data directories start at 112 in PE32+ and at 96 in PE32, with their count in the 4
    // bytes before. Entries take 8 bytes, so the resource directory, index 2, is at +16.
    const qint64 dirsAt = magic == 0x20B ? 112 : magic == 0x10B ? 96 : -1;
    quint32 dirCount = 0, rsrcRva = 0, rsrcSize = 0;
    if (dirsAt < 0 || !get(*optional, dirsAt - 4, dirCount) || dirCount < 3 || !get(*optional, dirsAt + 16, rsrcRva) ||
        !get(*optional, dirsAt + 20, rsrcSize) || rsrcRva == 0 || rsrcSize == 0)
        return false;
    auto table = r.at(qint64(peOffset) + 24 + optionalSize, qint64(sections) * 40);
    if (!table)
        return false;
    // Maps a relative virtual address to its place in the file.
    auto fileOffset = [&](quint32 rva, quint32 length) -> qint64 {
        // The table holds exactly sections * 40 bytes, so these reads cannot fail.
        for (int i = 0; i < sections; ++i) {
            quint32 vsize = 0, vaddr = 0, rawSize = 0, rawPtr = 0;
            get(*table, i * 40 + 8, vsize);
            get(*table, i * 40 + 12, vaddr);
            get(*table, i * 40 + 16, rawSize);
            get(*table, i * 40 + 20, rawPtr);
            const quint64 extent = std::max(vsize, rawSize);
            // The range must be backed by bytes in the file, not just by memory. With vaddr 0x1000
            // and rawPtr 0x400, rva 0x1010 gives 0x410. The sums are 64-bit so that they cannot
            // wrap.
            if (rva >= vaddr && quint64(rva) + length <= quint64(vaddr) + extent && quint64(rva - vaddr) + length <= rawSize)
                return qint64(rawPtr) + (rva - vaddr);
        }
        return -1;
    };
    if (rsrcSize > kMaxResourceBytes)
        return false;
    const qint64 rsrcAt = fileOffset(rsrcRva, rsrcSize);
    auto rsrc = rsrcAt < 0 ? std::nullopt : r.at(rsrcAt, rsrcSize);
    if (!rsrc)
        return false;
    // One level of the resource tree: the entry with `id`, or the first one when id < 0.
    auto entry = [&](quint32 dirOffset, int id, quint32 &target) -> bool {
        quint16 named = 0, ids = 0;
        if (!get(*rsrc, dirOffset + 12, named) || !get(*rsrc, dirOffset + 14, ids))
            return false;
        for (int i = 0; i < named + ids; ++i) {
            quint32 name = 0, offset = 0;
            if (!get(*rsrc, dirOffset + 16 + i * 8, name) || !get(*rsrc, dirOffset + 20 + i * 8, offset))
                return false;
            // A set high bit in `name` marks an entry named by a string, which never matches a
            // numeric id.
            if (id < 0 || (!(name & 0x80000000u) && name == quint32(id))) {
                target = offset;
                return true;
            }
        }
        return false;
    };
    quint32 level = 0;
    // Three levels: type 16 (RT_VERSION), name, language. The high bit of a target means another
    // directory, so it must be set after the first two and clear after the last, which leads to
    // the data entry.
    if (!entry(0, 16, level) || !(level & 0x80000000u) || !entry(level & 0x7FFFFFFFu, -1, level) ||
        !(level & 0x80000000u) || !entry(level & 0x7FFFFFFFu, -1, level) || (level & 0x80000000u))
        return false;
    quint32 dataRva = 0, dataSize = 0;
    // 40 + 52 is the smallest block that holds the header, key and record; it also keeps the raw
    // key comparison below inside the block.
    if (!get(*rsrc, level, dataRva) || !get(*rsrc, level + 4, dataSize) || dataSize < 40 + 52 || dataSize > kMaxResourceBytes)
        return false;
    const qint64 dataAt = fileOffset(dataRva, dataSize);
    auto block = dataAt < 0 ? std::nullopt : r.at(dataAt, dataSize);
    quint16 valueLength = 0;
    if (!block || !get(*block, 2, valueLength) || valueLength < 52)
        return false;
    static const QString key = QStringLiteral("VS_VERSION_INFO");
    // 15 UTF-16 characters make 30 bytes, and the two zero bytes require the terminator too.
    if (QByteArray(block->constData() + 6, 32) != QByteArray(reinterpret_cast<const char *>(key.utf16()), 30) + QByteArray(2, '\0'))
        return false;
    return fixedRecord(*block, 40, info);  // 6 header bytes + 32 key bytes, aligned to 4
}

// The "ZEL" note of a 64-bit little-endian ELF file.
bool readElf(Reader &r, VS_FIXEDFILEINFO &info)
{
    auto header = r.at(0, 64);
    // Byte 4 is the class (2 for 64-bit), byte 5 the byte order (1 for little-endian).
    if (!header || !header->startsWith("\x7f" "ELF") || (*header)[4] != 2 || (*header)[5] != 1)
        return false;
    quint64 shoff = 0;
    quint16 shentsize = 0, shnum = 0;
    if (!get(*header, 0x28, shoff) || !get(*header, 0x3A, shentsize) || !get(*header, 0x3C, shnum) || shentsize < 64)
        return false;
    for (int i = 0; i < shnum; ++i) {
        // Steps by the file's own entry size, which may exceed the 64 bytes read here.
        auto sh = r.at(qint64(shoff) + qint64(i) * shentsize, 64);
        quint32 type = 0;
        quint64 offset = 0, size = 0;
        if (!sh || !get(*sh, 4, type) || !get(*sh, 24, offset) || !get(*sh, 32, size))
            return false;
        if (type != 7 || size > quint64(kMaxResourceBytes))  // SHT_NOTE
            continue;
        auto notes = r.at(qint64(offset), qint64(size));
        if (!notes)
            continue;
        qint64 pos = 0;
        while (pos + 12 <= notes->size()) {
            quint32 namesz = 0, descsz = 0, ntype = 0;
            get(*notes, pos, namesz);
            get(*notes, pos + 4, descsz);
            get(*notes, pos + 8, ntype);
            const qint64 nameAt = pos + 12;
            // Name and descriptor are each padded to 4 bytes. For namesz 4 and descsz 52, descAt
            // is pos + 16 and next is pos + 68.
            const qint64 descAt = nameAt + ((qint64(namesz) + 3) & ~qint64(3));
            const qint64 next = descAt + ((qint64(descsz) + 3) & ~qint64(3));
            // A note running past its section ends the walk of that section only; later sections
            // are still tried.
            if (next > notes->size() || next <= pos)
                break;
            if (namesz == 4 && ntype == 1 && descsz == 52 && notes->mid(nameAt, 4) == QByteArray("ZEL\0", 4))
                return fixedRecord(*notes, descAt, info);
            pos = next;
        }
    }
    return false;
}

} // namespace

bool ReadFileVersionInfo(const QString &path, VS_FIXEDFILEINFO &info)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Reader reader(file);
    // Parsed into a local, so the caller's `info` stays untouched on failure.
    VS_FIXEDFILEINFO found;
    if (!readPe(reader, found) && !readElf(reader, found))
        return false;
    info = found;
    return true;
}

VS_FIXEDFILEINFO OwnVersionInfo()
{
    VS_FIXEDFILEINFO info;
    // Skips the 12-byte note header and the 4-byte name, the same place where readElf finds the
    // descriptor.
    std::memcpy(&info, zel_version_note + 16, sizeof info);
    return info;
}

} // namespace os
