import { useCallback, useEffect, useLayoutEffect, useRef, type MouseEvent } from 'react';
import { openExternalLink } from '../shell/hostClient';
import { fontStack, isDarkTheme, type Settings } from '../shell/settings';
import { blockRenderer } from './blockRenderer';
import { drawDiagrams, type DrawnDiagrams } from './drawDiagrams';
import { linkAction } from './previewLinks';
import type { RenderResponse } from './renderPatches';
import { RenderScheduler } from './renderScheduler';
import { useCodeColours } from './useCodeColours';
import { VirtualArticle } from './virtualArticle';
import 'katex/dist/katex.min.css';
import './preview.css';

export interface PreviewPaneProps {
  source: string;
  settings: Settings;
  scrollRatio: number;
}

const XLINK = 'http://www.w3.org/1999/xlink';

/**
 * The rendered active document. Rendering runs off the page's thread and only
 * the top-level blocks whose HTML changed are replaced, so typing never waits
 * for the preview and diagrams that did not change stay drawn; a long
 * document has only the blocks near the view in the page (`VirtualArticle`).
 */
export function PreviewPane({ source, settings, scrollRatio }: PreviewPaneProps) {
  const paneRef = useRef<HTMLDivElement>(null);
  const articleRef = useRef<HTMLElement>(null);
  const virtualRef = useRef<VirtualArticle>();
  // The rendering on screen, as the renderer numbered it; null when there is none it knows.
  const shownIdRef = useRef<number | null>(null);
  const drawnRef = useRef<DrawnDiagrams>(new WeakMap());
  const tickedRef = useRef(new Set<HTMLInputElement>());
  const passRef = useRef(0);
  const schedulerRef = useRef<RenderScheduler<RenderResponse>>();
  const shownSourceRef = useRef<string>();
  const latestSourceRef = useRef(source);
  latestSourceRef.current = source;
  const dark = isDarkTheme(settings.themeName);
  const darkRef = useRef(dark);
  darkRef.current = dark;
  useCodeColours(dark);

  const startDiagramPass = useCallback(() => {
    const pass = ++passRef.current;
    const virtual = virtualRef.current;
    if (!virtual) return;
    const cancelled = () => passRef.current !== pass;
    // Drawn diagrams change their blocks' heights, which a long article keeps track of.
    void drawDiagrams(virtual.diagrams(), darkRef.current, drawnRef.current, cancelled).then(() => {
      if (!cancelled()) virtual.relayoutSoon();
    });
  }, []);

  const show = useCallback(
    ({ id, patch }: RenderResponse) => {
      const virtual = virtualRef.current;
      if (!virtual) return;
      // A patch against something other than what is on screen cannot be
      // applied; it only happens if answers got lost, so start afresh.
      if (patch.base !== null && patch.base !== shownIdRef.current) {
        shownIdRef.current = null;
        schedulerRef.current?.submit(latestSourceRef.current);
        return;
      }
      const changed = virtual.applyPatch(patch);
      shownIdRef.current = id;
      if (!changed) return;
      // Ticks made in the preview last only until the rendered HTML changes.
      for (const box of tickedRef.current) box.checked = box.defaultChecked;
      tickedRef.current.clear();
      startDiagramPass();
    },
    [startDiagramPass],
  );

  // Mount only. Even the first rendering goes through the worker: the renderer
  // (markdown-it, highlight.js, KaTeX) then stays out of the page's start-up
  // script, and the first frame may show an empty article. A remount of the
  // same pane (React's strict mode does one) starts over from a whole rendering.
  useLayoutEffect(() => {
    blockRenderer();
    if (!virtualRef.current && paneRef.current && articleRef.current) {
      virtualRef.current = new VirtualArticle(paneRef.current, articleRef.current, startDiagramPass);
    }
  }, [startDiagramPass]);

  useEffect(() => {
    if (shownSourceRef.current === source) return;
    shownSourceRef.current = undefined;
    schedulerRef.current ??= new RenderScheduler((text) => blockRenderer()(text, shownIdRef.current), show);
    schedulerRef.current.submit(source);
  }, [source, show]);

  useEffect(
    () => () => {
      virtualRef.current?.dispose();
      virtualRef.current = undefined;
      shownIdRef.current = null;
      schedulerRef.current?.dispose();
      schedulerRef.current = undefined;
      shownSourceRef.current = undefined;
      passRef.current++;
    },
    [],
  );

  const { previewFontFamily, previewFontSize } = settings;
  const firstFont = useRef(`${previewFontFamily} ${previewFontSize}`);
  useEffect(() => {
    // Other fonts make other heights; a change of width is noticed by itself.
    const font = `${previewFontFamily} ${previewFontSize}`;
    if (firstFont.current === font) return;
    firstFont.current = font;
    virtualRef.current?.textChanged();
  }, [previewFontFamily, previewFontSize]);

  const firstDark = useRef(dark);
  useEffect(() => {
    // The content's own pass covers the first theme; a change redraws every diagram.
    if (firstDark.current === dark) return;
    firstDark.current = dark;
    startDiagramPass();
  }, [dark, startDiagramPass]);

  useLayoutEffect(() => {
    const pane = paneRef.current;
    if (!pane) return;
    const range = pane.scrollHeight - pane.clientHeight;
    if (range > 0) pane.scrollTop = range * scrollRatio;
    virtualRef.current?.layout();
  }, [scrollRatio]);

  const onClick = useCallback((event: MouseEvent<HTMLDivElement>) => {
    const link = (event.target as Element).closest?.('a');
    // Links drawn inside a diagram's SVG may carry only the XLink form.
    const href = link?.getAttribute('href') ?? link?.getAttributeNS(XLINK, 'href');
    if (!link || href == null || !event.currentTarget.contains(link)) return;
    const action = linkAction(href);
    event.preventDefault();
    if (action.kind === 'external') {
      void openExternalLink(action.url).catch(() => undefined);
    } else if (action.kind === 'anchor') {
      const pane = event.currentTarget;
      const target = virtualRef.current?.reveal(action.id);
      if (target) pane.scrollTop += target.getBoundingClientRect().top - pane.getBoundingClientRect().top;
    }
  }, []);

  // The article's content is not React's, so its checkboxes are watched natively.
  useEffect(() => {
    const pane = paneRef.current;
    if (!pane) return;
    const onChange = (event: Event) => {
      const target = event.target;
      if (target instanceof HTMLInputElement && target.classList.contains('task-list-item-checkbox')) {
        tickedRef.current.add(target);
      }
    };
    pane.addEventListener('change', onChange);
    return () => pane.removeEventListener('change', onChange);
  }, []);

  return (
    <div className="preview-pane" ref={paneRef} onClick={onClick}>
      <article
        className="folvex-export"
        ref={articleRef}
        style={{
          fontFamily: fontStack(settings.previewFontFamily),
          fontSize: `${settings.previewFontSize}px`,
          maxWidth: `${settings.previewMaxWidth}px`,
        }}
      />
    </div>
  );
}
