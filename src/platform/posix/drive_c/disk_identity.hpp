#pragma once
// What identifies a virtual disk to its hypervisor, kept when the disk is written anew from a
// raw copy (qemu-img convert makes every one of them new): a VDI's image and modification
// UUIDs, a VHD's unique id, a VMDK's ddb lines (its UUIDs, its comment, ...). A virtual
// machine finds its registered disk by them.

#include <filesystem>
#include <string>

namespace platform::posix {

// What of disk (of qemu's format: vdi, vpc, vmdk) identifies it; "" for other formats or an
// unreadable disk.
std::string readIdentity(const std::filesystem::path& disk, const std::string& format);

// Gives the new disk fresh the identity kept from the old one; false when it could not be
// written (a VMDK descriptor with no room for the old lines is left as qemu wrote it).
bool giveIdentity(const std::filesystem::path& fresh, const std::string& format,
                  const std::string& identity);

}  // namespace platform::posix
