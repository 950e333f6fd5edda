"""Serves the site folder on the loopback, as any static server would.

Usage: serve_site.py PORT FOLDER. A port already in use is one line and
exit status 1; the address is printed once the port is ours.
"""
import functools
import http.server
import sys


def main():
    port, folder = int(sys.argv[1]), sys.argv[2]
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    handler.func.extensions_map.update({
        '.wasm': 'application/wasm',
        '.js': 'text/javascript',
        '.webmanifest': 'application/manifest+json',
    })
    try:
        server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    except OSError as e:
        print(f'./run --web: cannot serve on port {port}: {e.strerror}; choose another with --port N',
              file=sys.stderr)
        return 1
    print(f'The disk in a browser: http://127.0.0.1:{port}/ (Ctrl+C ends it)', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == '__main__':
    sys.exit(main())
