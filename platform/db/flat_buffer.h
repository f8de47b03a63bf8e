#pragma once
// A growable array of plain values on malloc's realloc: a large block grows
// and shrinks in place (the kernel moves its pages), where a vector would
// copy every byte into a new block, and touch it all again, each time.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

template <typename T> class FlatBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    FlatBuffer() = default;
    ~FlatBuffer() { std::free(data_); }
    FlatBuffer(const FlatBuffer&) = delete;
    FlatBuffer& operator=(const FlatBuffer&) = delete;

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    void clear() { size_ = 0; }
    const T* data() const { return data_; }
    const T& operator[](std::size_t i) const { return data_[i]; }

    // Room for count more values, written through the pointer returned.
    T* Extend(std::size_t count) {
        if (size_ + count > capacity_) grow(size_ + count);
        T* at = data_ + size_;
        size_ += count;
        return at;
    }
    void Append(const T* values, std::size_t count) {
        if (count > 0) std::memcpy(Extend(count), values, count * sizeof(T));
    }
    void Reserve(std::size_t capacity) {
        if (capacity > capacity_) resize(capacity);
    }
    // Gives back the room beyond the values held.
    void ShrinkToFit() {
        if (size_ < capacity_ && size_ > 0) resize(size_);
    }

private:
    void grow(std::size_t needed) {
        std::size_t capacity = capacity_ < 16 ? 16 : capacity_ * 2;
        while (capacity < needed)
            capacity *= 2;
        resize(capacity);
    }
    void resize(std::size_t capacity) {
        void* moved = std::realloc(data_, capacity * sizeof(T));
        if (!moved) throw std::bad_alloc();
        data_ = static_cast<T*>(moved);
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
