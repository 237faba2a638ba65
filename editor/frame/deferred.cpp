// deferred
