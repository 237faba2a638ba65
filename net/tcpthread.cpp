// The session thread: one cycle of sending, accepting, polling and dispatching by packet type.
