// Session object: tables, queues, the receive poll and the send of one connection, failures, start and stop.
