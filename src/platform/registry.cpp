/*
 * Gives typed access to one open key of a tree that is stored in a single text file. The state has
 * two levels: the whole tree as last read or written, and a copy of the open key from which value
 * reads are answered without touching the file. OpenKey and KeyExists read the file again. Writes,
 * deletions and copies go through Modify, which locks, rereads, changes a working copy, saves it
 * and only then replaces the tree and the copy of the open key.
 */
#include "platform/registry.h"

#include <cstring>
#include <functional>
#include <system_error>

#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/paths.h"
#include "platform/registry_format.h"
#include "platform/registry_tree.h"

namespace fs = std::filesystem;

namespace lumora::platform {

struct Registry::Impl {
    RegNode tree;  // the store as last read or written

    bool open = false;
    bool deleted = false;  // the open key was deleted since it was opened
    std::vector<std::string> names;  // of the open key
    // This is a copy and not a pointer into the tree, since Refresh replaces the tree and would
    // leave a pointer dangling.
    RegNode key;                     // the open key's values and subkey names, as read

    // Reads the store. It is read every time rather than trusted by its stamp: file times
    // are coarse, inodes are reused, and a stale tree under the lock would undo another
    // process's write. A damaged file throws and leaves what was read before untouched.
    void Refresh(const fs::path& store) {
        std::optional<FileSnapshot> snapshot;
        try {
            snapshot = ReadFileSnapshot(store);
        } catch (const FileError& e) {
            throw RegistryError(std::string("Cannot read the registry store: ") + e.what());
        }
        // With no snapshot the store counts as empty, so a first write starts from a bare root.
        tree = snapshot ? ParseRegistry(snapshot->bytes, store) : RegNode();
    }

    // Copies the values in full but the subkeys by name only, so opening a key near the root does
    // not duplicate everything below it. When the key is gone the copy is left empty while the
    // object stays open: text then reads as empty and the other typed reads throw.
    void Snapshot() {
        const RegNode* node = FindKey(tree, names);
        deleted = node == nullptr;
        key = RegNode();
        if (!node) return;
        key.name = node->name;
        key.values = node->values;
        for (const RegNode& child : node->subkeys) key.subkeys.push_back(RegNode{child.name, {}, {}});
    }
};

namespace {

std::string Quote(std::string_view name) { return "'" + std::string(name) + "'"; }

}  // namespace

// The store file is not read here, so a damaged one shows up at the first call that refreshes the
// tree.
Registry::Registry(fs::path store)
    : store_(store.empty() ? SettingsRoot() / "registry.txt" : std::move(store)), impl_(std::make_unique<Impl>()) {}

Registry::~Registry() = default;

// With \A\B open, "C" gives A, B, C while "\C" gives just C. Once the key is closed, "C" also
// starts from the root.
std::vector<std::string> Registry::Resolve(std::string_view path) const {
    std::vector<std::string> names;
    if (!(path.starts_with('\\')) && impl_->open) names = impl_->names;
    for (std::string& n : SplitKeyPath(path)) names.push_back(std::move(n));
    return names;
}

// Read-modify-write of the store under its lock, so that writers in several processes
// never lose each other's changes. change() works on a copy of the fresh tree and tells
// whether it changed anything; the file is written only then.
bool Registry::Modify(const std::function<bool(RegNode&)>& change) {
    std::error_code ec;
    if (store_.has_parent_path()) fs::create_directories(store_.parent_path(), ec);
    // The lock sits on a file of its own because the store is replaced at each write; a lock on
    // the store itself would stay with the replaced file, and the next process would lock the new
    // one.
    FileLock lock(fs::path(store_.string() + ".lock"));
    try {
        lock.Lock();
    } catch (const FileError& e) {
        throw RegistryError(std::string("Cannot lock the registry store: ") + e.what());
    }
    // The reading must come after the lock: a tree read earlier could lack what another process
    // wrote during the wait, and saving it would undo that write.
    impl_->Refresh(store_);
    // Working on a copy keeps impl_->tree equal to what was read when change() declines or throws,
    // or when the write fails.
    RegNode work = impl_->tree;
    if (!change(work)) return false;
    try {
        WriteFileAtomically(store_, SerializeRegistry(work));
    } catch (const FileError& e) {
        throw RegistryError(std::string("Cannot write the registry store: ") + e.what());
    }
    impl_->tree = std::move(work);
    // Brings the open key's copy up to date, so this object reads back its own write, along with
    // what other processes stored before it.
    if (impl_->open) impl_->Snapshot();
    return true;
}

bool Registry::OpenKey(std::string_view path, bool canCreate) {
    const std::vector<std::string> names = Resolve(path);
    impl_->Refresh(store_);
    if (!FindKey(impl_->tree, names)) {
        if (!canCreate) return false;
        Modify([&](RegNode& root) {
            // The first look was made without the lock, so another process may have created the
            // key since. Returning false then skips the write, but Modify has already reread the
            // tree, so the key is found by the Snapshot below.
            if (FindKey(root, names)) return false;
            MakeKey(root, names);
            return true;
        });
    }
    // The open key is switched only here, after everything that can fail on the store. The names
    // must be set before Snapshot, which looks the key up by them.
    impl_->names = names;
    impl_->open = true;
    impl_->Snapshot();
    current_ = JoinKeyPath(names);
    return true;
}

// Clearing the copy makes the name lists come back empty, and with open false later relative paths
// start at the root.
void Registry::CloseKey() {
    impl_->open = false;
    impl_->deleted = false;
    impl_->names.clear();
    impl_->key = RegNode();
    current_.clear();
}

// Refreshes the tree but not the copy of the open key, so values already visible through this
// object do not change.
bool Registry::KeyExists(std::string_view path) {
    const std::vector<std::string> names = Resolve(path);
    impl_->Refresh(store_);
    return FindKey(impl_->tree, names) != nullptr;
}

// The pointer leads into the copy of the open key and is valid only until the next open, close or
// successful write through this object.
const RegValue* Registry::Find(std::string_view name) const {
    return impl_->open ? impl_->key.FindValue(name) : nullptr;
}

// The three checks run in this order so that the message tells a closed key, a missing value and a
// wrong kind apart.
const RegValue& Registry::Get(std::string_view name, RegValueKind kind) const {
    if (!impl_->open) throw RegistryError("Failed to get data for " + Quote(name) + ": no registry key is open");
    const RegValue* value = Find(name);
    if (!value) throw RegistryError("Failed to get data for " + Quote(name) + " in " + current_);
    if (value->kind != kind) throw RegistryError("Invalid data type for " + Quote(name) + " in " + current_);
    return *value;
}

bool Registry::ValueExists(std::string_view name) const { return Find(name) != nullptr; }

std::optional<RegValueKind> Registry::ValueKind(std::string_view name) const {
    const RegValue* value = Find(name);
    return value ? std::optional<RegValueKind>(value->kind) : std::nullopt;
}

std::vector<std::string> Registry::ValueNames() const {
    std::vector<std::string> names;
    for (const auto& v : impl_->key.values) names.push_back(v.first);
    return names;
}

std::vector<std::string> Registry::SubKeyNames() const {
    std::vector<std::string> names;
    for (const RegNode& child : impl_->key.subkeys) names.push_back(child.name);
    return names;
}

std::string Registry::ReadString(std::string_view name) const {
    // Only a missing value in an open key reads as empty. With no key open the call goes on to
    // Get, which throws.
    if (impl_->open && !Find(name)) return {};
    return Get(name, RegValueKind::Text).text;
}

int32_t Registry::ReadInteger(std::string_view name) const { return Get(name, RegValueKind::Integer).integer; }

std::vector<uint8_t> Registry::ReadBinary(std::string_view name) const { return Get(name, RegValueKind::Binary).binary; }

double Registry::ReadFloat(std::string_view name) const {
    const RegValue& value = Get(name, RegValueKind::Binary);
    double number = 0;
    // The size is checked before the copy, so a binary value of 4 bytes throws and does not fill
    // half of the double.
    if (value.binary.size() != sizeof number) throw RegistryError("Invalid data type for " + Quote(name) + " in " + current_);
    std::memcpy(&number, value.binary.data(), sizeof number);
    return number;
}

bool Registry::ReadBool(std::string_view name) const { return ReadInteger(name) != 0; }

void Registry::Put(std::string_view name, RegValue value) {
    if (!impl_->open) throw RegistryError("Failed to set data for " + Quote(name) + ": no registry key is open");
    Modify([&](RegNode& root) {
        RegNode* node = FindKey(root, impl_->names);
        // A key deleted by another process is not created again by a write. The exception leaves
        // Modify before anything is saved.
        if (!node) throw RegistryError("Failed to set data for " + Quote(name) + ": key " + current_ + " was deleted");
        // The value can be moved out because Modify calls the function at most once.
        node->SetValue(name, std::move(value));
        return true;
    });
}

// The kind is not set because a new RegValue starts as Text.
void Registry::WriteString(std::string_view name, std::string_view value) {
    RegValue v;
    v.text = std::string(value);
    Put(name, std::move(v));
}

void Registry::WriteInteger(std::string_view name, int32_t value) {
    RegValue v;
    v.kind = RegValueKind::Integer;
    v.integer = value;
    Put(name, std::move(v));
}

void Registry::WriteBinary(std::string_view name, const std::vector<uint8_t>& value) {
    RegValue v;
    v.kind = RegValueKind::Binary;
    v.binary = value;
    Put(name, std::move(v));
}

void Registry::WriteFloat(std::string_view name, double value) {
    // The double is stored in the machine's own byte order, the form in which ReadFloat copies it
    // back.
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    WriteBinary(name, bytes);
}

void Registry::WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }

bool Registry::DeleteValue(std::string_view name) {
    // Unlike the writes, a deletion with no key open is not an error and just returns false.
    if (!impl_->open) return false;
    return Modify([&](RegNode& root) {
        RegNode* node = FindKey(root, impl_->names);
        return node && node->RemoveValue(name);
    });
}

// For \A\B\C the parent is found through A, B and the child C is removed from it. A path without
// names stands for the root, which cannot be deleted. Deleting the open key or one above it leaves
// the object open on an empty copy.
bool Registry::DeleteKey(std::string_view path) {
    std::vector<std::string> names = Resolve(path);
    if (names.empty()) return false;
    const std::string last = names.back();
    names.pop_back();
    return Modify([&](RegNode& root) {
        RegNode* parent = FindKey(root, names);
        return parent && parent->RemoveChild(last);
    });
}

bool Registry::CopyKey(std::string_view from, std::string_view to) {
    const std::vector<std::string> source = Resolve(from);
    std::vector<std::string> target = Resolve(to);
    if (target.empty()) return false;
    bool found = false;
    Modify([&](RegNode& root) {
        const RegNode* node = FindKey(root, source);
        found = node != nullptr;
        if (!node) return false;
        RegNode copy = *node;  // taken first: the target may lie inside the source or hold it
        // The copy takes the last name of the target and is put under the rest: copying \A\B to
        // \C\D stores a node named D below C, creating C when needed. An empty target would be the
        // root and is refused above.
        copy.name = target.back();
        target.pop_back();
        MakeKey(root, target).PutChild(std::move(copy));
        return true;
    });
    return found;
}

// "Preference" and "\Preference" give the same key, since the separator is added only when it is
// lacking. An empty subkey gives the base key without a trailing "\".
std::string RegKey(std::string_view subkey) {
    std::string key = RegistryBaseKey;
    if (!subkey.empty() && !subkey.starts_with('\\')) key += '\\';
    key += subkey;
    return key;
}

}  // namespace lumora::platform
