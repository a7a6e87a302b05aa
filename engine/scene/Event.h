#pragma once

#include "engine/scene/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

/// Keeps one subscription alive; destroying or disconnecting it unsubscribes. Move-only.
class Connection {
public:
    Connection() = default;
    Connection(std::function<void()> disconnect) : _disconnect(std::move(disconnect)) {}
    Connection(Connection&& other) noexcept : _disconnect(std::exchange(other._disconnect, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept
    {
        if (this != &other) {
            Disconnect();
            _disconnect = std::exchange(other._disconnect, nullptr);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect()
    {
        if (_disconnect)
            std::exchange(_disconnect, nullptr)();
    }
    /// Keeps the subscription for the lifetime of the event instead of this token.
    void Release() { _disconnect = nullptr; }
    bool IsConnected() const { return static_cast<bool>(_disconnect); }

private:
    std::function<void()> _disconnect;
};

/// A list of callbacks raised synchronously in subscription order. The list is taken when a raise begins:
/// a listener added during a raise is first called by the next raise, one removed during a raise is still called.
/// Listeners bound to an owner object are skipped, and dropped, once that owner has been removed.
template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() : _state(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Subscribes; the returned token unsubscribes when destroyed (call Release() on it to keep the listener).
    [[nodiscard]] Connection Subscribe(Callback callback) { return Add(std::move(callback), ObjectId{}, false); }
    /// Subscribes a listener that lives as long as `owner`: it is never called after the owner's removal.
    uint64_t Subscribe(const Object* owner, Callback callback)
    {
        uint64_t id = _state->nextId;
        Add(std::move(callback), owner ? owner->Id() : ObjectId{}, owner != nullptr).Release();
        return id;
    }
    void Unsubscribe(uint64_t id) { Remove(_state, id); }
    /// Removes every listener bound to `owner`.
    void UnsubscribeAll(const Object* owner)
    {
        auto& entries = _state->entries;
        for (auto& entry : entries)
            if (entry->owned && entry->owner == owner->Id())
                entry->removed = true;
        Compact();
    }
    void Clear()
    {
        for (auto& entry : _state->entries)
            entry->removed = true;
        _state->entries.clear();
    }

    void Raise(Args... args)
    {
        if (_state->entries.empty())
            return;
        // Keep the state alive: a listener may destroy the object that owns this event.
        std::shared_ptr<State> state = _state;
        std::vector<std::shared_ptr<Entry>> snapshot = state->entries;
        bool sawDeadOwner = false;
        for (const auto& entry : snapshot) {
            if (entry->owned && !ObjectTable::IsAlive(entry->owner)) {
                sawDeadOwner = true;
                continue;
            }
            entry->callback(args...);
        }
        if (sawDeadOwner) {
            for (auto& entry : state->entries)
                if (entry->owned && !ObjectTable::IsAlive(entry->owner))
                    entry->removed = true;
            CompactState(*state);
        }
    }
    void operator()(Args... args) { Raise(args...); }

    size_t ListenerCount() const { return _state->entries.size(); }

private:
    struct Entry {
        uint64_t id = 0;
        Callback callback;
        ObjectId owner;
        bool owned = false;
        bool removed = false;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
        uint64_t nextId = 1;
    };

    Connection Add(Callback callback, ObjectId owner, bool owned)
    {
        auto entry = std::make_shared<Entry>();
        entry->id = _state->nextId++;
        entry->callback = std::move(callback);
        entry->owner = owner;
        entry->owned = owned;
        _state->entries.push_back(entry);
        std::weak_ptr<State> weak = _state;
        uint64_t id = entry->id;
        return Connection([weak, id] {
            if (auto state = weak.lock())
                Remove(state, id);
        });
    }

    static void Remove(const std::shared_ptr<State>& state, uint64_t id)
    {
        for (auto& entry : state->entries)
            if (entry->id == id)
                entry->removed = true;
        CompactState(*state);
    }

    void Compact() { CompactState(*_state); }

    static void CompactState(State& state)
    {
        std::erase_if(state.entries, [](const std::shared_ptr<Entry>& e) { return e->removed; });
    }

    std::shared_ptr<State> _state;
};

} // namespace Engine
