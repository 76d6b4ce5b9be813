import { useCallback, useEffect, useLayoutEffect, useRef, type MouseEvent } from 'react';
import { openExternalLink } from '../shell/hostClient';
import { fontStack, isDarkTheme, type Settings } from '../shell/settings';
import { patchBlocks, type ShownBlock } from './blockPatch';
import { blockRenderer } from './blockRenderer';
import { drawDiagrams, type DrawnDiagrams } from './drawDiagrams';
import { anchorTarget, linkAction } from './previewLinks';
import { renderBlocks } from './renderBlocks';
import { RenderScheduler } from './renderScheduler';
import 'katex/dist/katex.min.css';
import 'highlight.js/styles/github-dark.css';
import './preview.css';

export interface PreviewPaneProps {
  source: string;
  settings: Settings;
  scrollRatio: number;
}

// A new pane shows small documents in its first frame; larger ones go through
// the worker like every later change, so opening them never stalls the page.
const FIRST_FRAME_LIMIT = 32 * 1024;

const XLINK = 'http://www.w3.org/1999/xlink';

/**
 * The rendered active document. Rendering runs off the page's thread and only
 * the top-level blocks whose HTML changed are replaced, so typing never waits
 * for the preview and diagrams that did not change stay drawn.
 */
export function PreviewPane({ source, settings, scrollRatio }: PreviewPaneProps) {
  const paneRef = useRef<HTMLDivElement>(null);
  const articleRef = useRef<HTMLElement>(null);
  const blocksRef = useRef<ShownBlock[]>([]);
  const drawnRef = useRef<DrawnDiagrams>(new WeakMap());
  const passRef = useRef(0);
  const schedulerRef = useRef<RenderScheduler<string[]>>();
  const shownSourceRef = useRef<string>();
  const dark = isDarkTheme(settings.themeName);
  const darkRef = useRef(dark);
  darkRef.current = dark;

  const startDiagramPass = useCallback(() => {
    const article = articleRef.current;
    if (!article) return;
    const pass = ++passRef.current;
    void drawDiagrams(article, darkRef.current, drawnRef.current, () => passRef.current !== pass);
  }, []);

  const show = useCallback(
    (keys: string[]) => {
      const article = articleRef.current;
      if (!article) return;
      const { blocks, changed } = patchBlocks(article, blocksRef.current, keys);
      blocksRef.current = blocks;
      if (!changed) return;
      // Ticks made in the preview last only until the rendered HTML changes.
      for (const box of article.querySelectorAll<HTMLInputElement>('input.task-list-item-checkbox')) {
        box.checked = box.defaultChecked;
      }
      startDiagramPass();
    },
    [startDiagramPass],
  );

  // Mount only: the first frame. A remount of the same pane (React's strict
  // mode does one) still has its blocks but lost its diagram pass.
  useLayoutEffect(() => {
    // Start the worker now, so it has loaded by the time the user types.
    blockRenderer();
    if (blocksRef.current.length > 0) {
      startDiagramPass();
    } else if (source.length <= FIRST_FRAME_LIMIT) {
      show(renderBlocks(source));
      shownSourceRef.current = source;
    }
  }, []);

  useEffect(() => {
    if (shownSourceRef.current === source) return;
    shownSourceRef.current = undefined;
    schedulerRef.current ??= new RenderScheduler(blockRenderer(), show);
    schedulerRef.current.submit(source);
  }, [source, show]);

  useEffect(
    () => () => {
      schedulerRef.current?.dispose();
      schedulerRef.current = undefined;
      shownSourceRef.current = undefined;
      passRef.current++;
    },
    [],
  );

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
      const target = anchorTarget(pane, action.id);
      if (target) pane.scrollTop += target.getBoundingClientRect().top - pane.getBoundingClientRect().top;
    }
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
