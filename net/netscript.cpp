// Script session functions: opening and closing, sending and receiving messages, events.
