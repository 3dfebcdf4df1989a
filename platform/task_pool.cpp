#include "platform/task_pool.h"

#include <memory>
#include <utility>

namespace zetpa {

task_pool::task_pool(int threads) {
    if (threads > 0) start(threads);
}

task_pool::~task_pool() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
}

task_pool::node* task_pool::take(const task_group* group) {
    node* before = nullptr;
    for (node* n = head_; n; before = n, n = n->next) {
        if (group && n->group != group) continue;
        (before ? before->next : head_) = n->next;
        if (tail_ == n) tail_ = before;
        n->next = nullptr;
        return n;
    }
    return nullptr;
}

void task_pool::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return head_ || ending_; });
        node* n = take(nullptr);
        if (!n) return;  // ending, and nothing is left
        lock.unlock();
        run_on_pool_thread(n);
        lock.lock();
    }
}

// A task short of memory here must not end the process: it goes back to its group, to
// be made again by the thread that waits, once the others have given their memory back.
void task_pool::run_on_pool_thread(node* n) {
    std::exception_ptr failure;
    bool short_of_memory = false;
    try {
        n->task();
    } catch (const std::bad_alloc&) {
        short_of_memory = true;
    } catch (...) {
        failure = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    n->group->ended(n, failure, short_of_memory);
}

task_group::~task_group() {
    try {
        wait();
    } catch (...) {
    }
}

void task_group::run(std::function<void()> task) {
    auto n = std::make_unique<task_pool::node>(task_pool::node{std::move(task), this});
    {
        std::lock_guard lock(pool_.mutex_);
        ++pending_;
        (pool_.tail_ ? pool_.tail_->next : pool_.head_) = n.get();
        pool_.tail_ = n.release();
    }
    pool_.work_.notify_one();
}

// The waiter is woken under the pool's mutex: once it has seen the last task end it may
// destroy the group, which nothing touches after the mutex is let go.
void task_group::ended(task_pool::node* n, std::exception_ptr failure, bool short_of_memory) {
    if (short_of_memory) {
        n->next = short_of_memory_;
        short_of_memory_ = n;
    } else {
        delete n;
    }
    if (failure && !failure_) failure_ = failure;
    if (--pending_ == 0) ended_.notify_all();
}

void task_group::run_here(task_pool::node* n) {
    std::exception_ptr failure;
    try {
        n->task();
    } catch (...) {
        failure = std::current_exception();
    }
    std::lock_guard lock(pool_.mutex_);
    ended(n, failure, false);
}

void task_group::wait() {
    {
        std::unique_lock lock(pool_.mutex_);
        for (;;) {
            if (task_pool::node* n = pool_.take(this)) {
                lock.unlock();
                run_here(n);
                lock.lock();
            } else if (pending_ == 0) {
                break;
            } else {
                ended_.wait(lock);
            }
        }
    }
    finish();
}

bool task_group::wait_for(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    {
        std::unique_lock lock(pool_.mutex_);
        for (;;) {
            task_pool::node* n = pool_.threads_.empty() ? pool_.take(this) : nullptr;
            if (n) {
                lock.unlock();
                run_here(n);
                lock.lock();
            } else if (pending_ == 0) {
                break;
            } else if (ended_.wait_until(lock, deadline) == std::cv_status::timeout &&
                       pending_ != 0) {
                return false;
            }
        }
    }
    finish();
    return true;
}

void task_group::finish() {
    task_pool::node* again = nullptr;
    std::exception_ptr failure;
    {
        std::lock_guard lock(pool_.mutex_);
        // Into the order they were handed over in.
        task_pool::node* n = std::exchange(short_of_memory_, nullptr);
        while (n) {
            task_pool::node* next = n->next;
            n->next = again;
            again = n;
            n = next;
        }
        failure = std::exchange(failure_, nullptr);
    }
    auto drop = [](task_pool::node* n) {
        while (n) delete std::exchange(n, n->next);
    };
    if (failure) {
        drop(again);
        std::rethrow_exception(failure);
    }
    // A want of memory here is the caller's.
    while (again) {
        std::unique_ptr<task_pool::node> n(std::exchange(again, again->next));
        try {
            n->task();
        } catch (...) {
            drop(again);
            throw;
        }
    }
}

}  // namespace zetpa
